#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/NXPlugin.h"
#include "platform/foundation/NSNotification.h"
#include "platform/objc/NSInvocation.h"
#include "plugins/core/bridge/NXObjectTable.h"
#include "plugins/core/bridge/NXScriptAccess.h"

// The script bridge: pages reach script-visible native classes by name (NXScriptAccess),
// create objects and keep them under ids, call their script-visible methods through libffi, and
// receive calls from native code through forwarding blocks and protocol implementations
// (`JSImplements`).
//
// Every page method is synchronous and answers the JSON text of its result on the calling
// thread; a page method answers null when the calling frame may not use the bridge (a
// streamed application's network page). Forwarded calls answer their callback id, any
// number of times, from whatever thread native code calls on.
class NXInvocation : public NXPlugin {
  OBJC_CLASS(NXInvocation, NXPlugin);

  ~NXInvocation() override;

  // Page methods; arguments are the call's argument array.
  std::string import(Ref<NXMethod> method);
  std::string __inheritList(Ref<NXMethod> method);
  std::string invoke(Ref<NXMethod> method);
  std::string __execStatic(Ref<NXMethod> method);
  std::string __newObject(Ref<NXMethod> method);
  void __Instance(Ref<NXMethod> method);
  std::string __exec(Ref<NXMethod> method);
  std::string __qiroSetAttribute(Ref<NXMethod> method);
  std::string __qiroGetAttribute(Ref<NXMethod> method);
  std::string __release(Ref<NXMethod> method);
  std::string implements(Ref<NXMethod> method);
  std::string getWebviewById(Ref<NXMethod> method);
  std::string currentWebview(Ref<NXMethod> method);
  std::string __execCFunction(Ref<NXMethod> method);
  std::string __loadDylib(Ref<NXMethod> method);
  void setAttribute(Ref<NXMethod> method);
  void getAttribute(Ref<NXMethod> method);

  bool frameCanInvocate() const;
  // The names of the script-visible methods a class defines itself, without "_" and "."
  // names.
  static Json getMethodList(Class cls);
  // Enters the object under `key` (a new id when empty); empty when refused or null.
  std::string __trackObject_withKey(Ref<NSObject> object, const std::string& key);
  void trackFrameObject_withKey(const Ref<NSObject>& engine, const std::string& key);
  // The answer of an object call: a value record, the empty dictionary or null.
  Json __object_exec_args(const Json& key, const Json& selector, const Json& descriptors);
  void doFrameClose(const Ref<NSNotification>& notification);
  Ref<NSObject> objectForKey(const std::string& key) const { return objects_.object(key); }

  // Values crossing the bridge.
  void __setArgument_toInvocation(const Json& descriptors, const Ref<NSInvocation>& invocation);
  // The bytes of `number` at the width of a one-character code; empty for other encodings.
  static std::vector<unsigned char> JSNumberValue2PtrAlloc_type(const Json& number,
                                                                const std::string& type);
  Json __getReturnInvocation(const Ref<NSInvocation>& invocation);
  static Json toJsBaseType(Json value);
  // The empty dictionary for null; otherwise the object is entered under a new id.
  Json toJsObjectType(const Ref<NSObject>& object);
  static std::string fixClassName(const std::string& name);
  // A forwarded call's answer: status 1, the payload, the callback kept.
  void answerForwardedCall(const std::string& callbackID, const Json& payload) const;

 private:
  Json classCall(const Json& arguments);
  NXScriptAccess access() const;
  Json frameWebview(const Ref<NSObject>& engine);
  void observeFrameCloses();

  NXObjectTable objects_;
  Ref<NSObject> frameCloseObserver_;
};
