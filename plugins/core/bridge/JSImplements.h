#pragma once

#include <string>

#include "platform/objc/NSObject.h"

class NXInvocation;

// An object a page made to implement a native protocol: every method added to its class at
// run time forwards to the page callback of the instance it is called on.
class JSImplements final : public NSObject {
  OBJC_CLASS(JSImplements, NSObject);

  static Ref<JSImplements> make(const Ref<NXInvocation>& bridge, std::string callbackID);

  // The bridge module that made it; null once that module is gone (it is not owned).
  Ref<NXInvocation> bridge() const { return bridge_.lock(); }
  const std::string& callbackID() const { return callbackID_; }

 private:
  WeakRef<NXInvocation> bridge_;
  std::string callbackID_;
};
