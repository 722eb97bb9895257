#pragma once

#include <gtest/gtest.h>

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"

// Each test starts on a fresh main loop bound to the test thread, under the virtual clock.
class RunLoopFixture : public testing::Test {
 protected:
  void SetUp() override {
    loop().resetForTesting();
    loop().bindToCurrentThread();
    RunLoopClock::useVirtual(1'700'000'000.0);
  }
  void TearDown() override {
    EXPECT_TRUE(loop().runUntilIdle());
    loop().resetForTesting();
  }
  static NSRunLoop& loop() { return NSRunLoop::main(); }
};
