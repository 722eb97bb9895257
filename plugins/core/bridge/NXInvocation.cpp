/*
 * Answers a page's requests to look up classes, create objects and call methods on them by name.
 * The class and method actions first ask frameCanInvocate and then access(); a call then runs
 * through a call plan, an invocation and a result record. Objects themselves do not cross to the
 * page: objects_ keeps them under a key, the page receives that key in a record and sends it back
 * in later calls. __release drops a key, and the closing of a frame drops the objects tied to its
 * web engine.
 */
#include "plugins/core/bridge/NXInvocation.h"

#include <ffi.h>

#include <cctype>
#include <map>

#include "host/H5WEWebEngine.h"
#include "host/KJDeviceOSInfo.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/AutoreleasePool.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Runtime.h"
#include "plugins/core/bridge/JSImplements.h"
#include "plugins/core/bridge/NXArgumentConverter.h"
#include "plugins/core/bridge/NXCallPlan.h"
#include "plugins/core/bridge/NXFFIArgument.h"
#include "plugins/core/bridge/NXForwarding.h"
#include "plugins/core/bridge/NXScriptAccess.h"
#include "plugins/core/bridge/NXValueRecords.h"

OBJC_IMPLEMENT(NXInvocation) {
  builder.action<&NXInvocation::import>("import:")
      .action<&NXInvocation::__inheritList>("__inheritList:")
      .action<&NXInvocation::invoke>("invoke:")
      .action<&NXInvocation::__execStatic>("__execStatic:")
      .action<&NXInvocation::__newObject>("__newObject:")
      .action<&NXInvocation::__Instance>("__Instance:")
      .action<&NXInvocation::__exec>("__exec:")
      .action<&NXInvocation::__qiroSetAttribute>("__qiroSetAttribute:")
      .action<&NXInvocation::__qiroGetAttribute>("__qiroGetAttribute:")
      .action<&NXInvocation::__release>("__release:")
      .action<&NXInvocation::implements>("implements:")
      .action<&NXInvocation::getWebviewById>("getWebviewById:")
      .action<&NXInvocation::currentWebview>("currentWebview:")
      .action<&NXInvocation::__execCFunction>("__execCFunction:")
      .action<&NXInvocation::__loadDylib>("__loadDylib:")
      .action<&NXInvocation::setAttribute>("setAttribute:")
      .action<&NXInvocation::getAttribute>("getAttribute:");
}

namespace {
using Json = nlohmann::ordered_json;

std::string textAt(const Ref<NXMethod>& method, std::size_t index) {
  return NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(index));
}

// The form in which a page gets to know an object. `value` is the key in objects_, which the page
// sends back as the first argument of __exec.
Json objectRecord(const std::string& className, const std::string& key) {
  return Json{{"type", "object"}, {"className", className}, {"value", key}};
}

// On the oldest systems alert views must be driven from the main queue.
bool mustRunOnMainQueue(const Ref<NSObject>& object) {
  return object_getClassName(object.get()).starts_with("UIAlertView") &&
         KJDeviceOSInfo::systemVersion() == 1;
}

// Turns "title" into "setTitle:". Only the character at index 3 is changed, so the rest of the
// name must already have the setter's case. The cast to unsigned char is needed because toupper is
// undefined for negative values.
std::string setterName(const std::string& attribute) {
  if (attribute.empty()) return "set:";
  std::string name = "set" + attribute + ":";
  name[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[3])));
  return name;
}
}  // namespace

NXInvocation::~NXInvocation() {
  if (frameCloseObserver_ != nullptr) {
    // The observer holds this bridge weakly, so the destructor can run while it is still
    // registered; removing it keeps the notification center from collecting dead entries.
    NSNotificationCenter::defaultCenter().removeObserver(frameCloseObserver_);
  }
}

std::string NXInvocation::import(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  const Json& name = method->getArgumentAtIndex(0);
  if (!name.is_string()) return resultWithNull();
  Class cls = NSClassFromString(name.get<std::string>());
  // A class out of reach answers an empty object, while a refused frame or a name that is not text
  // answers null.
  if (!access().reachesClass(cls)) return resultWithJSON(Json::object());
  return resultWithJSON(Json{{"InstanceMethod", getMethodList(cls)},
                             {"ClassMethod", getMethodList(cls->metaclass())}});
}

std::string NXInvocation::__inheritList(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  Class cls = NSClassFromString(textAt(method, 0));
  if (!access().reachesClass(cls)) return resultWithNull();
  Json names = Json::array();
  // Walks from the class itself up to the root, so the names run from the most derived class to
  // the most general. import lists one class at a time, and this chain tells a page where
  // inherited methods may be found.
  for (Class each = cls; each != nullptr; each = class_getSuperclass(each)) {
    names.push_back(NSStringFromClass(each));
  }
  return resultWithArray(names);
}

std::string NXInvocation::invoke(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  return resultWithJSON(classCall(method->arguments()));
}

std::string NXInvocation::__execStatic(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  return resultWithJSON(classCall(method->arguments()));
}

// Both class calls take the signature of the class method; the class is the target.
NXInvocation::Json NXInvocation::classCall(const Json& arguments) {
  // The result record is built before this pool drains at return, so autoreleased results are
  // still alive while they are read.
  AutoreleasePool pool;
  // Arguments are class name, selector and optional descriptors. A missing or non-text entry reads
  // as an empty name instead of throwing.
  auto text = [&](std::size_t i) {
    return i < arguments.size() && arguments[i].is_string() ? arguments[i].get<std::string>()
                                                            : std::string();
  };
  Class cls = NSClassFromString(text(0));
  if (!access().reachesClass(cls)) return nullptr;
  SEL sel = sel_lookup(text(1));
  // Class methods live on the metaclass, so the lookup starts there and not on the class.
  const NXCallPlan* plan = NXCallPlan::forMethod(NXScriptAccess::method(cls->metaclass(), sel));
  if (plan == nullptr) return nullptr;
  auto invocation = plan->invocation(objc_retain(static_cast<id>(cls)));
  // Comes before the arguments are set, so that the invocation holds them as they are stored.
  invocation->retainArguments();
  if (arguments.size() > 2) __setArgument_toInvocation(arguments[2], invocation);
  invocation->invokeUsingIMP(method_getImplementation(plan->method()));
  // A class method without a result answers an empty object here, whereas __object_exec_args
  // answers null for the same case.
  if (!plan->hasResult()) return Json::object();
  return __getReturnInvocation(invocation);
}

std::string NXInvocation::__newObject(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  std::string className = textAt(method, 0);
  Class cls = NSClassFromString(className);
  if (!access().reachesClass(cls)) return resultWithNull();
  Ref<NSObject> object = class_createInstance(cls);
  // init may return another object or null, so its result replaces the created one before anything
  // is tracked.
  if (object != nullptr) object = object->init();
  if (object == nullptr) return resultWithNull();
  std::string key = __trackObject_withKey(object, "");
  if (key.empty()) return resultWithNull();
  return resultWithJSON(objectRecord(className, key));
}

// Argument 0 is the key chosen by the page and argument 1 the class name. The object is created
// without calling init and nothing is answered; the page reaches it afterwards under its own key.
void NXInvocation::__Instance(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return;
  Class cls = NSClassFromString(textAt(method, 1));
  if (!access().reachesClass(cls)) return;
  Ref<NSObject> object = class_createInstance(cls);
  __trackObject_withKey(object, textAt(method, 0));
}

std::string NXInvocation::__exec(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  return resultWithJSON(__object_exec_args(
      method->getArgumentAtIndex(0), method->getArgumentAtIndex(1), method->getArgumentAtIndex(2)));
}

// Arguments are object key, attribute name and descriptors. Setting "title" becomes a call of
// "setTitle:" with those descriptors.
std::string NXInvocation::__qiroSetAttribute(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  const Json& attribute = method->getArgumentAtIndex(1);
  if (!attribute.is_string()) return resultWithNull();
  return resultWithJSON(__object_exec_args(method->getArgumentAtIndex(0),
                                           setterName(attribute.get<std::string>()),
                                           method->getArgumentAtIndex(2)));
}

// The attribute name is used as the selector unchanged, and null descriptors mean that no
// arguments are set.
std::string NXInvocation::__qiroGetAttribute(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  return resultWithJSON(
      __object_exec_args(method->getArgumentAtIndex(0), method->getArgumentAtIndex(1), nullptr));
}

NXInvocation::Json NXInvocation::__object_exec_args(const Json& key, const Json& selector,
                                                    const Json& descriptors) {
  AutoreleasePool pool;
  // This reference keeps the object alive through the call even if its key is released meanwhile.
  // An unknown key answers null, unlike an unknown selector, which answers an empty object.
  Ref<NSObject> object = key.is_string() ? objects_.object(key.get<std::string>()) : nullptr;
  if (object == nullptr) return nullptr;
  SEL sel = selector.is_string() ? sel_lookup(selector.get<std::string>()) : nullptr;
  // What the bridge may not reach answers as a selector the object does not respond to.
  Method found = access().reachesObject(object.get()) && sel != nullptr
                     ? NXScriptAccess::method(object->isa(), sel)
                     : nullptr;
  if (found == nullptr) return Json::object();
  const NXCallPlan* plan = NXCallPlan::forMethod(found);
  if (plan == nullptr) return nullptr;
  auto invocation = plan->invocation(object);
  if (descriptors.is_array() && !descriptors.empty()) {
    invocation->retainArguments();
    __setArgument_toInvocation(descriptors, invocation);
  }
  if (mustRunOnMainQueue(object)) {
    // The page is not kept waiting, and the result is never read while it is being written.
    dispatch_async(dispatch_get_main_queue(), [invocation] {
      // The pool of the calling thread drains when this method returns, so the later call on the
      // main queue needs one of its own.
      AutoreleasePool mainPool;
      invocation->invoke();
    });
    return nullptr;
  }
  invocation->invokeUsingIMP(method_getImplementation(plan->method()));
  if (!plan->hasResult()) return nullptr;
  return __getReturnInvocation(invocation);
}

std::string NXInvocation::__release(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  const Json& key = method->getArgumentAtIndex(0);
  // Drops the table's reference only; the object lives on while something else holds it.
  if (key.is_string()) objects_.remove(key.get<std::string>());
  return resultWithNull();
}

// Arguments are object key, protocol name, method names and callback id. An object already tracked
// under the key is extended; otherwise a new JSImplements is made with the callback id and
// tracked. Each name then gets a forwarding method whose calls arrive at that callback.
std::string NXInvocation::implements(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  std::string key = textAt(method, 0);
  Ref<NSObject> object = key.empty() ? nullptr : objects_.object(key);
  if (object == nullptr) {
    auto self = std::static_pointer_cast<NXInvocation>(shared_from_this());
    object = JSImplements::make(self, textAt(method, 3));
    // Tracking answers the key actually used, and the record at the end must carry that one, since
    // the page may have sent an empty key.
    key = __trackObject_withKey(object, key);
    if (key.empty()) return resultWithNull();
  }
  // Forwarding methods are added only to classes the bridge reaches.
  if (!access().reachesObject(object.get())) return resultWithNull();
  // Methods and protocol are added to the class, so its other instances gain them too. The shared
  // entry point tells receivers apart by the callback id each one carries.
  Class cls = object->isa();
  Protocol* protocol = objc_getProtocol(textAt(method, 1));
  if (protocol != nullptr && !class_conformsToProtocol(cls, protocol)) {
    class_addProtocol(cls, protocol);
  }
  const Json& names = method->getArgumentAtIndex(2);
  for (const Json& name : names.is_array() ? names : Json::array()) {
    if (!name.is_string()) continue;
    // Registered rather than looked up, unlike the selectors in calls: the method is about to be
    // added, and its name may not be known to the runtime yet.
    SEL sel = sel_registerName(name.get<std::string>());
    // A selector the class already answers, inherited or added by an earlier request, keeps its
    // implementation.
    if (class_respondsToSelector(cls, sel)) continue;
    // Looks for an optional instance method first, then a required one. A name found in neither
    // gets "v@:@", a method with one object parameter and no result.
    const char* types = protocol_getMethodDescription(protocol, sel, false, true).types;
    if (types == nullptr) types = protocol_getMethodDescription(protocol, sel, true, true).types;
    if (types == nullptr) types = "v@:@";
    // An encoding without an entry point skips this name only; the remaining names are still
    // added.
    if (IMP imp = NXForwarding::forwardingImplementation(types)) {
      class_addMethod(cls, sel, imp, types);
    }
  }
  return resultWithJSON(objectRecord("JSImplements", key));
}

std::string NXInvocation::getWebviewById(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  auto context = appContext();
  if (context == nullptr) return resultWithNull();
  auto frame = context->appWindow()->getFrameByID(textAt(method, 0));
  if (frame == nullptr) return resultWithNull();
  return resultWithJSON(frameWebview(frame->webEngine()));
}

std::string NXInvocation::currentWebview(Ref<NXMethod>) {
  if (!frameCanInvocate()) return resultWithNull();
  auto frame = JSFrameContext();
  if (frame == nullptr) return resultWithNull();
  return resultWithJSON(frameWebview(frame->webEngine()));
}

NXInvocation::Json NXInvocation::frameWebview(const Ref<NSObject>& engine) {
  auto webEngine = std::dynamic_pointer_cast<H5WEWebEngine>(engine);
  Ref<NSObject> webview = webEngine == nullptr ? nullptr : webEngine->webview();
  if (webview == nullptr) return nullptr;
  std::string key = __trackObject_withKey(webview, "");
  if (key.empty()) return nullptr;
  // Ties the key to the frame's engine, so that doFrameClose can drop the web view when the frame
  // closes. It needs the key from tracking, so it comes second.
  trackFrameObject_withKey(engine, key);
  return objectRecord(object_getClassName(webview.get()), key);
}

// Only converts its descriptors and prepares a call interface: no function is looked up by
// a page-given name and nothing is called.
std::string NXInvocation::__execCFunction(Ref<NXMethod> method) {
  if (!frameCanInvocate()) return resultWithNull();
  const Json& descriptors = method->getArgumentAtIndex(1);
  // A type word other than the five handled below leaves its slot without a code. If that slot
  // comes first, ffi_type() gives null and no call interface is prepared.
  std::vector<Ref<NXFFIArgument>> slots;
  for (const Json& descriptor : descriptors.is_array() ? descriptors : Json::array()) {
    auto slot = objc_new<NXFFIArgument>();
    const std::string word =
        ASCIIText::lowercased(descriptor.is_object() ? descriptor.value("type", "") : "");
    const Json value = descriptor.is_object() ? descriptor.value("value", Json()) : Json();
    if (word == "object") {
      slot->setTypeEncoding('@');
      slot->fromValue(value.is_string() ? objects_.object(value.get<std::string>()) : nullptr);
    } else if (word == "string" || word == "null") {
      slot->setTypeEncoding('@');
      slot->fromValue(word == "string" && value.is_string() ? value : Json());
    } else if (word == "number" || word == "boolean") {
      slot->setTypeEncoding('i');
      slot->fromValue(value);
    }
    slots.push_back(std::move(slot));
  }
  ffi_type* first = slots.empty() ? nullptr : slots.front()->ffi_type();
  if (first != nullptr) {
    ffi_cif cif;
    ffi_type* types[] = {first};
    ffi_prep_cif(&cif, FFI_DEFAULT_ABI, 1, &ffi_type_void, types);
  }
  return resultWithNull();
}

std::string NXInvocation::__loadDylib(Ref<NXMethod>) {
  return resultWithNull();
}

void NXInvocation::setAttribute(Ref<NXMethod>) {}
void NXInvocation::getAttribute(Ref<NXMethod>) {}

NXScriptAccess NXInvocation::access() const {
  auto context = appContext();
  if (context == nullptr) return NXScriptAccess(nullptr);
  // The settings live as long as their context, which the access keeps.
  return NXScriptAccess(std::shared_ptr<const Json>(context, &context->settings()));
}

// Outside a stream app, or without an app context, calls are allowed. In a stream app the current
// frame must have a web engine whose page URL starts with "file:", so a page at "https:" is
// refused, as is a call with no frame.
bool NXInvocation::frameCanInvocate() const {
  auto context = appContext();
  if (context == nullptr || !context->isStreamApp()) return true;
  auto frame = JSFrameContext();
  return frame != nullptr && frame->webEngine() != nullptr &&
         frame->webEngine()->pageurl().starts_with("file:");
}

NXInvocation::Json NXInvocation::getMethodList(Class cls) {
  Json names = Json::array();
  // Lists the methods of this class alone, not inherited ones; given a metaclass, it yields the
  // class methods. Names starting with '_' or '.', such as ".cxx_destruct", are left out.
  for (Method method : class_copyMethodList(cls)) {
    if (!NXScriptAccess::isScriptVisible(method)) continue;
    std::string name = NSStringFromSelector(method_getName(method));
    if (name.empty() || name.front() == '_' || name.front() == '.') continue;
    names.push_back(std::move(name));
  }
  return names;
}

// Puts an object into the table and returns its key. An empty result means that nothing was
// tracked, so callers must check it before building a record.
std::string NXInvocation::__trackObject_withKey(Ref<NSObject> object, const std::string& key) {
  if (object == nullptr || !frameCanInvocate()) return "";
  return objects_.track(std::move(object), key);
}

void NXInvocation::trackFrameObject_withKey(const Ref<NSObject>& engine, const std::string& key) {
  // The observer is registered when trackFrame answers true. A second registration would overwrite
  // frameCloseObserver_, and the destructor removes only the one stored there.
  if (objects_.trackFrame(key, engine)) observeFrameCloses();
}

void NXInvocation::observeFrameCloses() {
  // The notification center keeps the handler. A strong reference in it would keep the bridge
  // alive, and the destructor that removes the observer would never run.
  WeakRef<NXInvocation> weakSelf = std::static_pointer_cast<NXInvocation>(shared_from_this());
  frameCloseObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
      MVRCoreAppFrameDidCloseNotificationKey, nullptr,
      [weakSelf](const Ref<NSNotification>& notification) {
        if (auto self = weakSelf.lock()) self->doFrameClose(notification);
      });
}

void NXInvocation::doFrameClose(const Ref<NSNotification>& notification) {
  auto frame = std::dynamic_pointer_cast<MVRCoreAppFrame>(notification->object());
  // Objects were tied to the engine, not the frame, so the engine's address is what identifies
  // them here.
  if (frame != nullptr) objects_.dropFrame(frame->webEngine().get());
}

void NXInvocation::__setArgument_toInvocation(const Json& descriptors,
                                              const Ref<NSInvocation>& invocation) {
  if (invocation != nullptr) NXArgumentConverter::setArguments(*this, descriptors, *invocation);
}

std::vector<unsigned char> NXInvocation::JSNumberValue2PtrAlloc_type(const Json& number,
                                                                     const std::string& type) {
  return NXArgumentConverter::numberBytes(number, type);
}

NXInvocation::Json NXInvocation::__getReturnInvocation(const Ref<NSInvocation>& invocation) {
  if (invocation == nullptr) return Json::object();
  return NXValueRecords::returnRecord(*this, *invocation);
}

// Built member by member: a braced list copies every value it holds and tests whether it
// reads as an object, several times the cost of the record itself on the bridge's road.
NXInvocation::Json NXInvocation::toJsBaseType(Json value) {
  Json record(Json::value_t::object);
  record["type"] = "basic";
  record["value"] = std::move(value);
  return record;
}

NXInvocation::Json NXInvocation::toJsObjectType(const Ref<NSObject>& object) {
  // Tracking comes first because it also catches a null object, whose class name is then never
  // asked for; such a result answers an empty object instead of a record.
  std::string key = __trackObject_withKey(object, "");
  if (key.empty()) return Json::object();
  return objectRecord(fixClassName(object_getClassName(object.get())), key);
}

// Replaces the names of private concrete classes by the public class a page knows: "__NSArrayM"
// becomes "NSMutableArray". A name not in the table is returned unchanged.
std::string NXInvocation::fixClassName(const std::string& name) {
  static const std::map<std::string, std::string, std::less<>> publicNames = {
      {"__NSArrayM", "NSMutableArray"},
      {"__NSArray0", "NSArray"},
      {"__NSDictionary0", "NSDictionary"},
      {"__NSDictionaryM", "NSMutableDictionary"},
      {"_NSZeroData", "NSData"},
      {"NSConcreteMutableData", "NSMutableData"},
      {"_UIConcretePasteboard", "UIPasteboard"},
      {"__NSConcreteUUID", "NSUUID"},
  };
  auto found = publicNames.find(name);
  return found == publicNames.end() ? name : found->second;
}

void NXInvocation::answerForwardedCall(const std::string& callbackID, const Json& payload) const {
  // The final true keeps the callback registered, since a block or forwarded method may be called
  // many times.
  toSucessCallback_withJSON_keepCallback(callbackID, payload, true);
}
