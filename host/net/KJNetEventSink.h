#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"

class KJNetConnection;

// Carries one transfer's events from the network thread to its connection on the main run
// loop. Data is pooled: while a delivery is queued, later bytes join it instead of queueing
// more blocks, so a fast download costs a few main-loop turns rather than one per read. Two
// buffers take turns (one fills while the other is delivered), so a long download reuses the
// same memory instead of growing a fresh buffer for every delivery.
//
// Deliveries of data are also spaced: one at most every kDataInterval, as browsers space an
// XMLHttpRequest's progress events. A page's request hears the whole text so far at every
// delivery, so a fast download delivered as often as the main loop could take it would cost
// the page the square of its size; spaced, it is a few deliveries whatever the speed. The
// first bytes go at once, bytes held back go when the interval ends (the network thread asks,
// see nextHeldDelivery) or with the end of the transfer, whichever comes first.
// The connection is held weakly; it is kept alive only for the length of each delivery.
class KJNetEventSink : public std::enable_shared_from_this<KJNetEventSink> {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kDataInterval = std::chrono::milliseconds(50);

  KJNetEventSink(std::weak_ptr<KJNetConnection> connection, std::uint64_t transfer)
      : connection_(std::move(connection)), transfer_(transfer) {}

  // Any thread.
  void response(Ref<NSHTTPURLResponse> response);
  void data(const char* bytes, std::size_t size);
  void finished();
  void failed(long code, std::string message);
  // Queues the bytes held back when their interval has ended by `now`; answers when the
  // bytes still held are due, or nothing when none are.
  std::optional<Clock::time_point> nextHeldDelivery(Clock::time_point now);

 private:
  void post(std::function<void(KJNetConnection&, std::uint64_t)> delivery);
  // With the lock held: queues a delivery of the pending bytes.
  void queueFlushLocked(Clock::time_point now);
  void flushHeld();
  void flush();

  const std::weak_ptr<KJNetConnection> connection_;
  const std::uint64_t transfer_;
  std::mutex mutex_;
  std::string pending_;
  std::string spare_;  // emptied after a delivery, kept for its room
  bool flushQueued_ = false;
  std::optional<Clock::time_point> lastQueued_;  // when the last delivery of data was queued
};
