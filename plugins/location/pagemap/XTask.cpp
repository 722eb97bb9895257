#include "plugins/location/pagemap/XTask.h"

OBJC_IMPLEMENT(XTask) {}

void XTask::mainInContext_result(const Ref<XTaskExecute>& context, Completion completion) {
  completion_ = std::move(completion);
  main(context);
}

void XTask::complete(const Ref<NSError>& error) {
  // A step ends once: a late second answer is not a second end.
  Completion completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(error != nullptr, error);
}

void XTask::main(const Ref<XTaskExecute>&) {
  complete(nullptr);
}
