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
// The connection is held weakly; it is kept alive only for the length of each delivery.
class KJNetEventSink : public std::enable_shared_from_this<KJNetEventSink> {
 public:
  KJNetEventSink(std::weak_ptr<KJNetConnection> connection, std::uint64_t transfer)
      : connection_(std::move(connection)), transfer_(transfer) {}

  // Any thread.
  void response(Ref<NSHTTPURLResponse> response);
  void data(const char* bytes, std::size_t size);
  void finished();
  void failed(long code, std::string message);

 private:
  void post(std::function<void(KJNetConnection&, std::uint64_t)> delivery);
  void flush();

  const std::weak_ptr<KJNetConnection> connection_;
  const std::uint64_t transfer_;
  std::mutex mutex_;
  std::string pending_;
  std::string spare_;  // emptied after a delivery, kept for its room
  bool flushQueued_ = false;
};
