/*
 * Checks delivery, filtering and removal of notification observers, with a separate center in each
 * test. A post runs the matching handlers before it returns, so the tests can read their counters
 * straight after it. Two kinds of registration are covered: by name, where the returned token
 * removes it, and by observer object, which the center doesn't keep alive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"

namespace {

// An empty observedName means any name, and a false observeSender means any sender. delivered is
// the expected outcome.
struct FilterCase {
  std::string observedName;
  bool observeSender;
  std::string postedName;
  bool postFromSender;
  bool delivered;
};

class NSNotificationCenterFilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(NSNotificationCenterFilterTest, DeliversOnlyWhatTheFiltersMatch) {
  const FilterCase& c = GetParam();
  NSNotificationCenter center;
  auto sender = std::make_shared<NSObject>();
  auto other = std::make_shared<NSObject>();
  int heard = 0;
  center.addObserverForName(c.observedName, c.observeSender ? sender : nullptr,
                            [&](const Ref<NSNotification>& note) {
                              EXPECT_EQ(note->name(), c.postedName);
                              ++heard;
                            });
  // The alternative to sender is another live object rather than null, so the filter has to tell
  // two objects apart.
  center.postNotificationName(c.postedName, c.postFromSender ? sender : other);
  EXPECT_EQ(heard, c.delivered ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Filters, NSNotificationCenterFilterTest,
                         testing::Values(FilterCase{"A", false, "A", false, true},
                                         FilterCase{"A", false, "B", false, false},
                                         FilterCase{"", false, "B", false, true},
                                         FilterCase{"A", true, "A", true, true},
                                         FilterCase{"A", true, "A", false, false},
                                         FilterCase{"", true, "Z", true, true},
                                         FilterCase{"", true, "Z", false, false}));

TEST(NSNotificationCenterTest, CarriesTheSenderAndUserInfoInRegistrationOrder) {
  NSNotificationCenter center;
  auto sender = std::make_shared<NSObject>();
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    center.addObserverForName("Changed", nullptr, [&, i](const Ref<NSNotification>& note) {
      EXPECT_EQ(note->object(), sender);
      EXPECT_EQ(note->userInfo()["level"], 7);
      order.push_back(i);
    });
  }
  center.postNotificationName("Changed", sender, {{"level", 7}});
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(NSNotificationCenterTest, AFilterOnADeadSenderMatchesNothing) {
  NSNotificationCenter center;
  auto sender = std::make_shared<NSObject>();
  int heard = 0;
  center.addObserverForName("A", sender, [&](auto&) { ++heard; });
  sender.reset();
  // The dead filter must not decay into a null one, which would match any sender, nor may it match
  // a null sender.
  center.postNotificationName("A", nullptr);
  center.postNotificationName("A", std::make_shared<NSObject>());
  EXPECT_EQ(heard, 0);
}

TEST(NSNotificationCenterTest, WeakObserverIsSkippedOnceDead) {
  NSNotificationCenter center;
  auto observer = std::make_shared<NSObject>();
  // Shared so that use_count can show whether the handler still exists; a plain int couldn't.
  auto heard = std::make_shared<int>(0);
  center.addObserver(observer, "A", nullptr, [heard](auto&) { ++*heard; });
  center.postNotificationName("A");
  observer.reset();
  center.postNotificationName("A");
  EXPECT_EQ(*heard, 1);
  // Dropped with its handler, which let go of what it captured.
  EXPECT_EQ(heard.use_count(), 1);
}

TEST(NSNotificationCenterTest, RemovesByTokenObserverOrNameAndSender) {
  NSNotificationCenter center;
  auto observer = std::make_shared<NSObject>();
  auto sender = std::make_shared<NSObject>();
  std::vector<std::string> heard;
  auto record = [&](const Ref<NSNotification>& note) { heard.push_back(note->name()); };
  auto token = center.addObserverForName("T", nullptr, record);
  center.addObserver(observer, "A", nullptr, record);
  center.addObserver(observer, "B", sender, record);
  center.addObserver(observer, "C", nullptr, record);

  center.removeObserver(token);
  center.removeObserver(observer, "A", nullptr);
  center.removeObserver(observer, "", std::make_shared<NSObject>());  // matches nothing
  for (const char* name : {"T", "A", "B", "C"}) center.postNotificationName(name, sender);
  // T went by token and A by name, with null standing for any sender. B and C stay because the
  // third removal named a sender that neither was registered with.
  EXPECT_EQ(heard, (std::vector<std::string>{"B", "C"}));

  center.removeObserver(observer);
  center.postNotificationName("B", sender);
  center.postNotificationName("C", sender);
  EXPECT_EQ(heard.size(), 2u);
}

TEST(NSNotificationCenterTest, HandlersMayChangeRegistrationsDuringAPost) {
  NSNotificationCenter center;
  std::vector<std::string> heard;
  // Assigned after the first handler is registered; capture by reference lets that handler see the
  // token once the post runs.
  Ref<NSObject> second;
  center.addObserverForName("A", nullptr, [&](auto&) {
    heard.push_back("first");
    center.removeObserver(second);
    center.addObserverForName("A", nullptr, [&](auto&) { heard.push_back("added"); });
  });
  second = center.addObserverForName("A", nullptr, [&](auto&) { heard.push_back("second"); });
  // The token is known only after registration, so the handler gets a shared slot that is filled
  // afterwards.
  auto self = std::make_shared<Ref<NSObject>>();
  *self = center.addObserverForName("A", nullptr, [&, self](auto&) {
    heard.push_back("once");
    center.removeObserver(*self);  // removing itself while running
  });

  center.postNotificationName("A");
  // second is removed before its turn and so is skipped, though the post had begun; added joins
  // during the post and waits for the next one.
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "once"}));
  heard.clear();
  center.postNotificationName("A");
  // This post registers one more observer, which again isn't heard yet, so added appears once.
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
  // The handler holds the slot and the slot holds its token; emptying it breaks any cycle between
  // them.
  self->reset();
}

TEST(NSNotificationCenterTest, PostsFromSeveralThreadsReachEveryObserver) {
  NSNotificationCenter center;
  std::atomic<int> heard{0};
  center.addObserverForName("A", nullptr, [&](auto&) { heard.fetch_add(1); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        // Registering and removing while other threads post puts load on the center's shared
        // state; the A observer must still hear 4 * 100 posts.
        auto token = center.addObserverForName("B", nullptr, [](auto&) {});
        center.postNotificationName("A");
        center.removeObserver(token);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(heard, 400);
}

}  // namespace
