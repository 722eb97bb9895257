#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
// What waits for the main thread is bounded: with kMostHeld bytes not yet taken (a main thread
// busy starting up, say) the transfer pauses and the rest waits in the kernel's socket buffer,
// instead of a holding buffer faulting in the whole body; taking the bytes resumes it. How often
// a page hears of the bytes is its request's business (see NXXHRConnection).
// The connection is held weakly; it is kept alive only for the length of each delivery.
class KJNetEventSink : public std::enable_shared_from_this<KJNetEventSink> {
 public:
  static constexpr std::size_t kMostHeld = 256 << 10;

  KJNetEventSink(std::weak_ptr<KJNetConnection> connection, std::uint64_t transfer)
      : connection_(std::move(connection)), transfer_(transfer) {}

  // Any thread.
  void response(Ref<NSHTTPURLResponse> response);
  // Takes the bytes, or answers false when kMostHeld bytes already wait: the transfer then
  // pauses and gets the same bytes again once it is resumed (KJNetThread::resume).
  bool data(const char* bytes, std::size_t size);
  void finished();
  void failed(long code, std::string message);

 private:
  // Room in both buffers for as much of the body as may be held.
  void reserveForBody(long long length);
  void post(std::function<void(KJNetConnection&, std::uint64_t)> delivery);
  void flush();

  const std::weak_ptr<KJNetConnection> connection_;
  const std::uint64_t transfer_;
  std::mutex mutex_;
  std::string pending_;
  std::string spare_;  // emptied after a delivery, kept for its room
  bool flushQueued_ = false;
  bool paused_ = false;  // the transfer waits for the pending bytes to be taken
};
