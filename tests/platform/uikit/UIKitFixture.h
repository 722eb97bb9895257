#pragma once

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "tests/platform/foundation/RunLoopFixture.h"

// A fresh main loop under the virtual clock, and every UIKit shared object at its defaults.
class UIKitFixture : public RunLoopFixture {
 protected:
  void SetUp() override {
    RunLoopFixture::SetUp();
    UIApplication::resetForTesting();
  }
  void TearDown() override {
    for (const Ref<NSObject>& token : observers_) {
      NSNotificationCenter::defaultCenter().removeObserver(token);
    }
    RunLoopFixture::TearDown();
    UIApplication::resetForTesting();
  }

  // Counts the notifications of that name for the rest of the test.
  std::shared_ptr<int> countNotifications(const std::string& name) {
    auto count = std::make_shared<int>(0);
    observers_.push_back(NSNotificationCenter::defaultCenter().addObserverForName(
        name, nullptr, [count](const Ref<NSNotification>&) { ++*count; }));
    return count;
  }

 private:
  std::vector<Ref<NSObject>> observers_;
};
