#include "platform/uikit/UIApplicationMain.h"

#include <cstdio>

#include "platform/foundation/NSRunLoop.h"
#include "platform/objc/AutoreleasePool.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/Runtime.h"
#include "platform/uikit/UIApplication.h"

namespace {

// How long one run of the loop lasts before the terminated check runs again, in seconds of
// the run loop clock; termination also ends a run at once.
constexpr double kRunSlice = 60;

// alloc then init, through the runtime, so any registered class and its own init are used.
Ref<NSObject> instantiate(const std::string& className) {
  Class cls = NSClassFromString(className);
  if (cls == nullptr) return nullptr;
  AutoreleasePool pool;  // the sends' results are parked there; the caller holds its own
  Ref<NSObject> allocated = objc_msgSend<Ref<NSObject>>(cls, sel_registerName("alloc"));
  return objc_msgSend<Ref<NSObject>>(allocated, sel_registerName("init"));
}

UIApplicationStartResult failure(int code, std::string message) {
  return {code, std::move(message), false};
}

}  // namespace

UIApplicationStartResult UIApplicationStart(const std::string& principalClassName,
                                            const std::string& delegateClassName,
                                            const Ref<NSObject>& launchOptions) {
  if (!principalClassName.empty()) {
    auto application = std::dynamic_pointer_cast<UIApplication>(instantiate(principalClassName));
    if (application == nullptr) {
      return failure(UIApplicationStartResult::unknownApplicationClass,
                     "no application class named " + principalClassName);
    }
    UIApplication::setSharedApplication(application);
  }
  Ref<UIApplication> application = UIApplication::sharedApplication();
  if (application->delegate() != nullptr) {
    return failure(UIApplicationStartResult::alreadyStarted, "the application already started");
  }
  Ref<NSObject> delegate = instantiate(delegateClassName);
  if (delegate == nullptr) {
    return failure(UIApplicationStartResult::unknownDelegateClass,
                   "no application delegate class named " + delegateClassName);
  }
  application->setDelegate(delegate);
  return {UIApplicationStartResult::ok, "", application->launchWithOptions(launchOptions)};
}

int UIApplicationMain(int, char*[], const char* principalClassName, const char* delegateClassName) {
  UIApplicationStartResult started = UIApplicationStart(
      principalClassName ? principalClassName : "", delegateClassName ? delegateClassName : "");
  if (started.code != UIApplicationStartResult::ok) {
    std::fprintf(stderr, "UIApplicationMain: %s\n", started.message.c_str());
    return started.code;
  }
  Ref<UIApplication> application = UIApplication::sharedApplication();
  NSRunLoop& loop = NSRunLoop::main();
  while (!application->isTerminated()) {
    loop.runUntil([&] { return application->isTerminated(); }, kRunSlice);
  }
  return 0;
}
