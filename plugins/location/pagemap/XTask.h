#pragma once

#include <functional>

#include "platform/foundation/NSError.h"
#include "platform/objc/ClassBuilder.h"

class XTaskExecute;

// One step of a chain (`XTaskExecute`). The chain starts it with `mainInContext_result`; the
// step reports its end once with `complete` (null for success, else the error).
class XTask : public NSObject {
  OBJC_CLASS(XTask, NSObject);

 public:
  using Completion = std::function<void(bool failed, Ref<NSError> error)>;

  void mainInContext_result(const Ref<XTaskExecute>& context, Completion completion);
  void complete(const Ref<NSError>& error);

 protected:
  // The step's work; the base step ends at once.
  virtual void main(const Ref<XTaskExecute>& context);

 private:
  Completion completion_;
};
