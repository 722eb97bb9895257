#include "host/net/KJNetEventSink.h"

#include "host/net/KJNetConnection.h"
#include "platform/foundation/Dispatch.h"

void KJNetEventSink::response(Ref<NSHTTPURLResponse> response) {
  post([response = std::move(response)](KJNetConnection& connection, std::uint64_t transfer) {
    connection.receiveResponse(transfer, response);
  });
}

void KJNetEventSink::data(const char* bytes, std::size_t size) {
  std::lock_guard lock(mutex_);
  pending_.append(bytes, size);
  if (flushQueued_) return;
  const auto now = Clock::now();
  if (lastQueued_ && now < *lastQueued_ + kDataInterval) return;  // held: see nextHeldDelivery
  queueFlushLocked(now);
}

void KJNetEventSink::finished() {
  flushHeld();
  post([](KJNetConnection& connection, std::uint64_t transfer) {
    connection.receiveFinish(transfer);
  });
}

void KJNetEventSink::failed(long code, std::string message) {
  flushHeld();
  Ref<NSError> error = NSError::errorWithDomain("NSURLErrorDomain", code, std::move(message));
  post([error](KJNetConnection& connection, std::uint64_t transfer) {
    connection.receiveFailure(transfer, error);
  });
}

std::optional<KJNetEventSink::Clock::time_point> KJNetEventSink::nextHeldDelivery(
    Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (flushQueued_ || pending_.empty() || !lastQueued_) return std::nullopt;
  const auto due = *lastQueued_ + kDataInterval;
  if (now < due) return due;
  queueFlushLocked(now);
  return std::nullopt;
}

// Blocks run in posting order, so a flush queued before the final event runs before it, and
// takes every byte that arrived up to then.
void KJNetEventSink::post(std::function<void(KJNetConnection&, std::uint64_t)> delivery) {
  dispatch_async(dispatch_get_main_queue(),
                 [self = shared_from_this(), delivery = std::move(delivery)] {
                   if (auto connection = self->connection_.lock()) {
                     delivery(*connection, self->transfer_);
                   }
                 });
}

void KJNetEventSink::queueFlushLocked(Clock::time_point now) {
  flushQueued_ = true;
  lastQueued_ = now;
  dispatch_async(dispatch_get_main_queue(), [self = shared_from_this()] { self->flush(); });
}

// The end of a transfer does not wait for the interval: its bytes go first.
void KJNetEventSink::flushHeld() {
  std::lock_guard lock(mutex_);
  if (!flushQueued_ && !pending_.empty()) queueFlushLocked(Clock::now());
}

void KJNetEventSink::flush() {
  std::string bytes;
  {
    std::lock_guard lock(mutex_);
    bytes.swap(pending_);
    pending_.swap(spare_);
    flushQueued_ = false;
  }
  if (auto connection = connection_.lock(); connection && !bytes.empty()) {
    connection->receiveData(transfer_, bytes);
  }
  bytes.clear();
  std::lock_guard lock(mutex_);
  if (bytes.capacity() > spare_.capacity()) spare_.swap(bytes);
}
