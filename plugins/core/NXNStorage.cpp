/*
 * Serves a page's key-value calls from the store of one application domain. A synchronous call, by
 * name or through the dispatcher, ends (apart from the key listing) in a worker that checks the
 * page's arguments, opens the store through storage() and encodes the answer as text. The
 * asynchronous writes reuse those workers and turn their text back into success or failure for a
 * callback, while the asynchronous reads ask the store themselves. Everything depends on domain_,
 * which onAppStarted sets, so storage() runs the start first when it has not happened yet.
 */
#include "plugins/core/NXNStorage.h"

#include <cstdio>
#include <cstdlib>

#include "host/MVRAppContext.h"
#include "host/NXPluginParamHelper.h"
#include "host/storage/LegacyStorageMigration.h"
#include "host/storage/StorageManager.h"
#include "platform/foundation/NumberCast.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(NXNStorage) {
  builder.action<&NXNStorage::SyncexecMethod>("SyncexecMethod:")
      .action<&NXNStorage::getLength>("getLength:")
      .action<&NXNStorage::getItem>("getItem:")
      .action<&NXNStorage::setItem>("setItem:")
      .action<&NXNStorage::removeItem>("removeItem:")
      .action<&NXNStorage::clear>("clear:")
      .action<&NXNStorage::key>("key:")
      .action<&NXNStorage::getAllKeys>("getAllKeys:")
      .action<&NXNStorage::getAllKeysAsync>("getAllKeysAsync:")
      .action<&NXNStorage::getItemAsync>("getItemAsync:")
      .action<&NXNStorage::setItemAsync>("setItemAsync:")
      .action<&NXNStorage::removeItemAsync>("removeItemAsync:")
      .action<&NXNStorage::clearAsync>("clearAsync:")
      .method<&NXNStorage::JSNStorage_getLength>("JSNStorage_getLength:")
      .method<&NXNStorage::JSNStorage_getItem>("JSNStorage_getItem:")
      .method<&NXNStorage::JSNStorage_getItemAsync>("JSNStorage_getItemAsync:")
      .method<&NXNStorage::JSNStorage_setItem>("JSNStorage_setItem:")
      .method<&NXNStorage::JSNStorage_setItemAsync>("JSNStorage_setItemAsync:")
      .method<&NXNStorage::JSNStorage_removeItem>("JSNStorage_removeItem:")
      .method<&NXNStorage::JSNStorage_removeItemASync>("JSNStorage_removeItemASync:")
      .method<&NXNStorage::JSNStorage_clear>("JSNStorage_clear:")
      .method<&NXNStorage::JSNStorage_key>("JSNStorage_key:");
}

namespace {
using Json = nlohmann::ordered_json;

// Answer of both item readers for a key that is absent or not a text.
constexpr const char* kNull = "null:";
constexpr const char* kFailed = "failed";

// Encoding of a method that returns an object and takes one object after self and the selector.
// SyncexecMethod compares encodings by address, so this one has to come from the intern table as
// well.
const char* targetTypes() {
  static const char* const types = objc_internTypes("@@:@");
  return types;
}

const Json& at(const Ref<NXMethod>& arguments, std::size_t index) {
  return arguments->getArgumentAtIndex(index);
}

std::string callbackIdOf(const Ref<NXMethod>& method) {
  return NXPluginParamHelper::getStringValue(at(method, 0));
}

// The integer value of a page value the way the page layer reads an index: numbers are
// truncated, texts read their leading integer, anything else is 0.
long integerValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return value.get<long>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // NaN fails both comparisons and so gives 0, like a number outside the range; 3.9 gives 3.
    return number > -1e18 && number < 1e18 ? nx_saturate<long>(number) : 0;
  }
  // strtol stops at the first character that does not fit: "12abc" gives 12, "abc" gives 0, and a
  // text too large for a long is clamped to its limit.
  if (value.is_string())
    return std::strtol(value.get_ref<const std::string&>().c_str(), nullptr, 10);
  return 0;
}

Ref<NXMethod> bare(const Json& array) {
  return NXMethod::make(array, "");
}

// A call object's argument array (empty for none), and the page value at an index of such an
// array (null past its end), as `NXMethod::getArgumentAtIndex` reads it.
const Json& arrayOf(const Ref<NXMethod>& method) {
  // Static because a reference is returned; a local array would be gone before the caller reads
  // it. The same holds for the null value in item().
  static const Json none = Json::array();
  return method == nullptr ? none : method->arguments();
}

const Json& item(const Json& array, std::size_t index) {
  static const Json absent;
  return array.is_array() && index < array.size() ? array[index] : absent;
}
}  // namespace

// The dispatcher's targets as registered above. When the receiver still answers a selector
// with one of these (no subclass or run-time replacement), the target's work is done directly
// on the call's argument array: it is neither copied into a call object of its own nor is the
// answer text boxed into a string object and back on the synchronous road.
NXNStorage::DirectTarget NXNStorage::directTarget(Method target) {
  struct Known {
    IMP imp;
    DirectTarget work;
  };
  const auto known = [](auto member, DirectTarget work) {
    return Known{reinterpret_cast<IMP>(member), work};
  };
  // Built once, on the first dispatch. A target that is registered but not listed here still
  // works, because SyncexecMethod then sends it as a message; a listed one must be paired with the
  // worker its own body calls, or the two roads would answer differently.
  static const Known kTargets[] = {
      known(&objc_detail::Entry<&NXNStorage::JSNStorage_getItem>::imp, &NXNStorage::itemOf),
      known(&objc_detail::Entry<&NXNStorage::JSNStorage_setItem>::imp, &NXNStorage::setItemOf),
      known(&objc_detail::Entry<&NXNStorage::JSNStorage_key>::imp, &NXNStorage::keyOf),
      known(&objc_detail::Entry<&NXNStorage::JSNStorage_getLength>::imp, &NXNStorage::lengthOf),
      known(&objc_detail::Entry<&NXNStorage::JSNStorage_removeItem>::imp,
            &NXNStorage::removeItemOf),
      known(&objc_detail::Entry<&NXNStorage::JSNStorage_clear>::imp, &NXNStorage::clearOf),
      known(&objc_detail::Entry<&NXNStorage::JSNStorage_getItemAsync>::imp,
            &NXNStorage::itemAsyncOf),
      known(&objc_detail::Entry<&NXNStorage::JSNStorage_setItemAsync>::imp,
            &NXNStorage::setItemAsyncOf),
      known(&objc_detail::Entry<&NXNStorage::JSNStorage_removeItemASync>::imp,
            &NXNStorage::removeItemAsyncOf),
  };
  for (const Known& each : kTargets) {
    // The implementation is compared, not the selector: a replaced method keeps its name but has
    // another address, so it falls through to null and its own code runs.
    if (each.imp == target->imp) return each.work;
  }
  return nullptr;
}

// Life cycle.

std::string NXNStorage::appID() const {
  auto context = appContext();
  return context == nullptr ? "" : context->appInfo()->appID();
}

std::string NXNStorage::legacyKey() const {
  auto context = appContext();
  if (context == nullptr) return LegacyStorageMigration::kDefaultLegacyKey;
  return NXPluginParamHelper::getStringValueInDict_forKey_defalut(
      context->settings(), kLegacyKeySetting, LegacyStorageMigration::kDefaultLegacyKey);
}

void NXNStorage::onAppStarted(const Json&) {
  // Set before the steps that can stop early, so storage() does not start the plugin again on each
  // call when there is no context or the root path is refused.
  started_ = true;
  domain_ = appID();
  auto context = appContext();
  auto storage = StorageManager::defaultManager()->activeStorageWithDomain(domain_);
  // The order matters: the store needs its root path before migrated pairs can be written, and
  // migrate() uses the context without testing it, so a null one has to stop here.
  if (context == nullptr || !storage->setRootPath(context->appInfo()->dataPath())) return;
  migrate(*storage);
}

// The engine stores the pairs in one committed transaction before it deletes a legacy file,
// so a refused write keeps the file for the next start.
void NXNStorage::migrate(MVRStorage& storage) {
  auto result =
      LegacyStorageMigration::migrate(storage, appContext()->appInfo()->dataPath(), legacyKey());
  // A failed migration is only reported; the start goes on and the page can use the store.
  if (result.code != 0) {
    std::fprintf(stderr, "storage: kept %s for the next start: %s\n", result.file.c_str(),
                 result.message.c_str());
  }
}

void NXNStorage::onAppClose() {
  StorageManager::defaultManager()->serializeStorageWithDomain(appID());
}

Ref<MVRStorage> NXNStorage::storage() {
  // Without this, a page call that comes before the host's start event would look up the store
  // under a still empty domain_.
  if (!started_) onAppStarted(Json::object());
  return StorageManager::defaultManager()->storageWithDomain(domain_);
}

// The dispatcher.

std::string NXNStorage::SyncexecMethod(Ref<NXMethod> method) {
  const Json& name = at(method, 0);
  if (!name.is_string()) return resultWithUndefined();
  // Looked up without interning, so page-given names never grow the selector table; the text
  // is built in a buffer the thread keeps, so a call allocates none.
  thread_local std::string selector;
  // For example, ["getItem", ["k"]] builds "JSNStorage_getItem:" and ends in itemOf with ["k"].
  // The assign drops the name left by the thread's previous call.
  selector.assign("JSNStorage_").append(name.get_ref<const std::string&>()).push_back(':');
  SEL sel = sel_lookup(selector);
  Method target = sel == nullptr ? nullptr : objc_lookUpMethod(this, sel);
  // The name comes from the page, so a method found under it is called only if its encoding is
  // that of a target; calling one with another signature through this cast would misread its
  // arguments. A name that fails is answered as undefined, not as an error.
  if (target == nullptr || target->types != targetTypes()) return resultWithUndefined();
  if (DirectTarget work = directTarget(target)) return (this->*work)(at(method, 1));
  // Reached when a subclass or a run-time replacement supplies the method. It expects a call
  // object, so the inner array is wrapped in one.
  return objc_msgSend<std::string>(this, sel, bare(at(method, 1)));
}

// The registered targets only unwrap the call object; the work sits in the worker, which the
// dispatcher can also reach without a call object.
std::string NXNStorage::JSNStorage_getLength(Ref<NXMethod> arguments) {
  return lengthOf(arrayOf(arguments));
}
std::string NXNStorage::JSNStorage_getItem(Ref<NXMethod> arguments) {
  return itemOf(arrayOf(arguments));
}
std::string NXNStorage::JSNStorage_getItemAsync(Ref<NXMethod> arguments) {
  return itemAsyncOf(arrayOf(arguments));
}
std::string NXNStorage::JSNStorage_setItem(Ref<NXMethod> arguments) {
  return setItemOf(arrayOf(arguments));
}
std::string NXNStorage::JSNStorage_setItemAsync(Ref<NXMethod> arguments) {
  return setItemAsyncOf(arrayOf(arguments));
}
std::string NXNStorage::JSNStorage_removeItem(Ref<NXMethod> arguments) {
  return removeItemOf(arrayOf(arguments));
}
std::string NXNStorage::JSNStorage_removeItemASync(Ref<NXMethod> arguments) {
  return removeItemAsyncOf(arrayOf(arguments));
}
std::string NXNStorage::JSNStorage_clear(Ref<NXMethod> arguments) {
  return clearOf(arrayOf(arguments));
}
std::string NXNStorage::JSNStorage_key(Ref<NXMethod> arguments) {
  return keyOf(arrayOf(arguments));
}

std::string NXNStorage::lengthOf(const Json&) {
  return resultWithInt(storage()->length());
}

std::string NXNStorage::itemOf(const Json& arguments) {
  const Json& key = item(arguments, 0);
  if (!key.is_string()) return kNull;
  auto value = storage()->getItem(key.get_ref<const std::string&>());
  // The prefix keeps a value apart from a missing key: a stored "null:" is answered as
  // "string:null:".
  return value ? "string:" + *value : kNull;
}

// The key is at index 1 because index 0 holds the callback id. The value goes out without a
// prefix: a stored "5" reads "5" here but "string:5" from itemOf.
std::string NXNStorage::itemAsyncOf(const Json& arguments) {
  const Json& key = item(arguments, 1);
  if (!key.is_string()) return kNull;
  return storage()->getItem(key.get_ref<const std::string&>()).value_or(kNull);
}

// Both setters end here. Only texts are accepted: a value such as the number 5 is answered false
// and the store is not touched, so the page has to convert it first.
std::string NXNStorage::write(const Json& key, const Json& value) {
  if (!key.is_string() || !value.is_string()) return resultWithBool(false);
  return resultWithBool(storage()->setItemPersistent(key.get_ref<const std::string&>(),
                                                     value.get_ref<const std::string&>()));
}

std::string NXNStorage::setItemOf(const Json& arguments) {
  return write(item(arguments, 0), item(arguments, 1));
}

// One place further than setItemOf, for the callback id: ["cb", "k", "v"] here stores what ["k",
// "v"] stores there.
std::string NXNStorage::setItemAsyncOf(const Json& arguments) {
  return write(item(arguments, 1), item(arguments, 2));
}

std::string NXNStorage::remove(const Json& key) {
  if (!key.is_string()) return resultWithBool(false);
  return resultWithBool(storage()->removeItem(key.get_ref<const std::string&>()));
}

std::string NXNStorage::removeItemOf(const Json& arguments) {
  return remove(item(arguments, 0));
}

std::string NXNStorage::removeItemAsyncOf(const Json& arguments) {
  return remove(item(arguments, 1));
}

std::string NXNStorage::clearOf(const Json&) {
  return resultWithBool(storage()->clear());
}

std::string NXNStorage::keyOf(const Json& arguments) {
  // A missing index reads as 0. Negative and large ones go to the store as they are, and an index
  // it has no key for is answered as null.
  const long index = integerValue(item(arguments, 0));
  auto found = storage()->key(index);
  return found ? resultWithString(*found) : resultWithNull();
}

// Synchronous methods by name: the call's own arguments are the target's array.

std::string NXNStorage::getLength(Ref<NXMethod> method) {
  // This and the methods below are plain C++ calls, so a run-time replacement of a JSNStorage_
  // selector changes the dispatcher's road but not this one.
  return JSNStorage_getLength(method);
}
std::string NXNStorage::getItem(Ref<NXMethod> method) {
  return JSNStorage_getItem(method);
}
std::string NXNStorage::setItem(Ref<NXMethod> method) {
  return JSNStorage_setItem(method);
}
std::string NXNStorage::removeItem(Ref<NXMethod> method) {
  return JSNStorage_removeItem(method);
}
std::string NXNStorage::clear(Ref<NXMethod> method) {
  return JSNStorage_clear(method);
}
std::string NXNStorage::key(Ref<NXMethod> method) {
  return JSNStorage_key(method);
}

std::string NXNStorage::getAllKeys(Ref<NXMethod>) {
  auto keys = storage()->getAllKeys();
  // A null list is answered as null, an empty one as an empty array.
  return keys ? resultWithArray(Json(*keys)) : resultWithNull();
}

// Asynchronous methods.

void NXNStorage::answer(const Ref<NXMethod>& method, bool ok, const Json& payload) {
  const std::string callbackId = callbackIdOf(method);
  // The payload is used on success only, so callers may pass an empty value along with a failure.
  if (ok) return toSucessCallback_withJSON(callbackId, payload);
  toErrorCallback_withCode_withMessage(callbackId, -1, kFailed);
}

void NXNStorage::getAllKeysAsync(Ref<NXMethod> method) {
  auto keys = storage()->getAllKeys();
  answer(method, keys != nullptr, keys ? Json{{"keys", *keys}} : Json());
}

// Reads the store itself rather than the "null:" text of the dispatcher's target, so a value
// that happens to be that text still reads back.
void NXNStorage::getItemAsync(Ref<NXMethod> method) {
  const Json& key = at(method, 1);
  auto value = key.is_string() ? storage()->getItem(key.get<std::string>()) : std::nullopt;
  answer(method, value.has_value(), value ? Json{{"data", *value}} : Json());
}

void NXNStorage::setItemAsync(Ref<NXMethod> method) {
  // Success is read back from the worker's text, so the comparison has to use the same
  // resultWithBool that produced it. The call's arguments pass unchanged, callback id included.
  answer(method, JSNStorage_setItemAsync(method) == resultWithBool(true));
}

void NXNStorage::removeItemAsync(Ref<NXMethod> method) {
  answer(method, JSNStorage_removeItemASync(method) == resultWithBool(true));
}

void NXNStorage::clearAsync(Ref<NXMethod> method) {
  // Without arguments there is no callback id to answer, and the call is dropped before anything
  // is cleared.
  if (method->arguments().empty()) return;
  answer(method, JSNStorage_clear(method) == resultWithBool(true));
}
