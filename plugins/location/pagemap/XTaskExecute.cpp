/*
 * Runs the steps by index: run() starts the current one, and its completion comes back through
 * stepEnded(), which either moves the index on or ends the chain with one of the two blocks.
 */
#include "plugins/location/pagemap/XTaskExecute.h"

OBJC_IMPLEMENT(XTaskExecute) {}

void XTaskExecute::addTask(const Ref<XTask>& task) {
  if (tasks_.empty()) tasks_.reserve(2);
  tasks_.push_back(task);
}

Ref<XTask> XTaskExecute::currentTask() const {
  return index_ < tasks_.size() ? tasks_[index_] : nullptr;
}

void XTaskExecute::runWithSuccess_failure(Success success, Failure failure) {
  success_ = std::move(success);
  failure_ = std::move(failure);
  run();
}

void XTaskExecute::run() {
  Ref<XTask> task = currentTask();
  if (task == nullptr) return;
  // The step stores this callback and the chain stores the step, so a strong capture would keep
  // both alive until the step completes.
  WeakRef<XTaskExecute> weak = std::static_pointer_cast<XTaskExecute>(self());
  task->mainInContext_result(std::static_pointer_cast<XTaskExecute>(self()),
                             [weak](bool failed, Ref<NSError> error) {
                               if (auto chain = weak.lock()) chain->stepEnded(failed, error);
                             });
}

void XTaskExecute::stepEnded(bool failed, const Ref<NSError>& error) {
  if (failed) {
    index_ = tasks_.size();
    if (auto failure = std::move(failure_)) failure(error);
    return;
  }
  if (++index_ < tasks_.size()) return run();
  if (auto success = std::move(success_)) success();
}
