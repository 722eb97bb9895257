#include "host/net/KJNetEventSink.h"

#include <algorithm>
#include <utility>

#include "host/net/KJNetConnection.h"
#include "host/net/KJNetThread.h"
#include "platform/foundation/Dispatch.h"

namespace {
// A read is at most curl's largest write; it may land on a full bound.
constexpr std::size_t kReadRoom = CURL_MAX_WRITE_SIZE;
}  // namespace

void KJNetEventSink::response(Ref<NSHTTPURLResponse> response) {
  reserveForBody(response->expectedContentLength());
  post([response = std::move(response)](KJNetConnection& connection, std::uint64_t transfer) {
    connection.receiveResponse(transfer, response);
  });
}

// Pending bytes always have a delivery queued: only a bound reached waits for it.
bool KJNetEventSink::data(const char* bytes, std::size_t size) {
  std::lock_guard lock(mutex_);
  if (pending_.size() >= kMostHeld) {
    paused_ = true;
    return false;
  }
  pending_.append(bytes, size);
  if (flushQueued_) return true;
  flushQueued_ = true;
  dispatch_async(dispatch_get_main_queue(), [self = shared_from_this()] { self->flush(); });
  return true;
}

void KJNetEventSink::finished() {
  post([](KJNetConnection& connection, std::uint64_t transfer) {
    connection.receiveFinish(transfer);
  });
}

void KJNetEventSink::failed(long code, std::string message) {
  Ref<NSError> error = NSError::errorWithDomain("NSURLErrorDomain", code, std::move(message));
  post([error](KJNetConnection& connection, std::uint64_t transfer) {
    connection.receiveFailure(transfer, error);
  });
}

void KJNetEventSink::reserveForBody(long long length) {
  if (length <= 0) return;
  const auto room = std::min(static_cast<std::size_t>(length), kMostHeld + kReadRoom);
  std::lock_guard lock(mutex_);
  for (std::string* buffer : {&pending_, &spare_}) buffer->reserve(room);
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

void KJNetEventSink::flush() {
  std::string bytes;
  bool resume = false;
  {
    std::lock_guard lock(mutex_);
    bytes.swap(pending_);
    pending_.swap(spare_);
    flushQueued_ = false;
    resume = std::exchange(paused_, false);
  }
  if (resume) KJNetThread::shared().resume(transfer_);
  if (auto connection = connection_.lock(); connection && !bytes.empty()) {
    connection->receiveData(transfer_, bytes);
  }
  bytes.clear();
  std::lock_guard lock(mutex_);
  if (bytes.capacity() > spare_.capacity()) spare_.swap(bytes);
}
