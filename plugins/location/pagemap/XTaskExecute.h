#pragma once

#include <functional>
#include <vector>

#include "plugins/location/pagemap/XTask.h"

// Steps run one after another: each starts when the one before it completed without error;
// the first error ends the chain with the failure block, the end of the last step calls the
// success block.
class XTaskExecute : public NSObject {
  OBJC_CLASS(XTaskExecute, NSObject);

 public:
  using Success = std::function<void()>;
  using Failure = std::function<void(Ref<NSError> error)>;

  void addTask(const Ref<XTask>& task);
  const std::vector<Ref<XTask>>& tasks() const { return tasks_; }
  // The running step, or null once the chain ended.
  Ref<XTask> currentTask() const;
  void runWithSuccess_failure(Success success, Failure failure);
  void run();

 private:
  void stepEnded(bool failed, const Ref<NSError>& error);

  std::vector<Ref<XTask>> tasks_;
  std::size_t index_ = 0;
  Success success_;
  Failure failure_;
};
