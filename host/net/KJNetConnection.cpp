/*
 * Runs one HTTP exchange at a time: start hands a copy of the request to the shared network thread
 * under a fresh transfer id, and the receive methods pass the results on to the delegate. Events
 * come back through a KJNetEventSink on the main queue, tagged with the id they belong to.
 * transfer_ holds the current id, or 0 when idle, and an event with another id is dropped. The
 * same field keeps backgroundWorkBegan and backgroundWorkEnded paired.
 */
#include "host/net/KJNetConnection.h"

#include <atomic>
#include <cstdio>

#include "host/net/KJNetEventSink.h"
#include "host/net/KJNetThread.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(KJNetConnection) {
  builder.method<&KJNetConnection::setDelegate>("setDelegate:")
      .method<&KJNetConnection::delegate>("delegate")
      .method<&KJNetConnection::setUsername>("setUsername:")
      .method<&KJNetConnection::setPassword>("setPassword:")
      .method<&KJNetConnection::setReqMethod>("setReqMethod:")
      .method<&KJNetConnection::setReqUrl>("setReqUrl:")
      .method<&KJNetConnection::setESslActive>("setESslActive:")
      .method<&KJNetConnection::setReqBody>("setReqBody:")
      .method<&KJNetConnection::setTimeoutInterval>("setTimeoutInterval:")
      .method<&KJNetConnection::start>("start")
      .method<&KJNetConnection::cancel>("cancel")
      .method<&KJNetConnection::reset>("reset")
      .method<&KJNetConnection::isRunning>("isRunning");
}

namespace {

// Ids are unique across connections because the network thread keys its transfers by them;
// counting starts at 1 since 0 means idle.
std::uint64_t nextTransferId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

void warnOnceAboutUncheckedTLS() {
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) {
    std::fprintf(stderr,
                 "KJNetConnection: warning: TLS certificate and host-name checks are turned off "
                 "by the application's configuration\n");
  }
}

}  // namespace

// A non-zero id means start's backgroundWorkBegan is still unmatched, so it is matched here.
KJNetConnection::~KJNetConnection() {
  if (transfer_ != 0) {
    KJNetThread::shared().remove(transfer_);
    NSRunLoop::main().backgroundWorkEnded();
  }
}

void KJNetConnection::setDelegate(const Ref<NSObject>& delegate) {
  delegate_ = delegate;
}

void KJNetConnection::setAllHTTPHeaderFields(const nlohmann::ordered_json& headers) {
  request_.headers.clear();
  if (!headers.is_object()) return;
  for (const auto& [name, value] : headers.items()) {
    if (value.is_string()) request_.headers.emplace_back(name, value.get<std::string>());
  }
}

void KJNetConnection::setTimeoutInterval(double seconds) {
  request_.timeout = seconds > 0 ? seconds : 0;
}

void KJNetConnection::start() {
  cancel();
  transfer_ = nextTransferId();
  NSRunLoop::main().backgroundWorkBegan();
  // transfer_ is set before the request is checked, so a refusal posted through the sink still
  // counts as current when receiveFailure gets it on a later main-loop turn.
  auto sink = std::make_shared<KJNetEventSink>(strongSelf(), transfer_);
  if (auto refusal = request_.refusal()) {
    sink->failed(refusal->code, std::move(refusal->reason));
    return;
  }
  if (!request_.verifyTLS) warnOnceAboutUncheckedTLS();
  KJNetThread::shared().add(transfer_, request_, std::move(sink));
}

// Removal stops the network side; clearing the id in endTransfer silences deliveries already
// queued on the main loop.
void KJNetConnection::cancel() {
  if (transfer_ == 0) return;
  KJNetThread::shared().remove(transfer_);
  endTransfer();
}

void KJNetConnection::endTransfer() {
  transfer_ = 0;
  NSRunLoop::main().backgroundWorkEnded();
}

Ref<KJNetConnection> KJNetConnection::strongSelf() {
  return std::static_pointer_cast<KJNetConnection>(shared_from_this());
}

// Null when the delegate is gone or does not implement KJNetConnectionDelegate; the event is then
// dropped.
KJNetConnectionDelegate* KJNetConnection::delegateFor(Ref<NSObject>& holder) const {
  holder = delegate_.lock();
  return dynamic_cast<KJNetConnectionDelegate*>(holder.get());
}

void KJNetConnection::receiveResponse(std::uint64_t transfer,
                                      const Ref<NSHTTPURLResponse>& response) {
  if (!isCurrent(transfer)) return;
  Ref<NSObject> holder;
  if (auto* delegate = delegateFor(holder)) {
    delegate->netConnection_didReceiveResponse(strongSelf(), response);
  }
}

void KJNetConnection::receiveData(std::uint64_t transfer, const std::string& data) {
  if (!isCurrent(transfer)) return;
  Ref<NSObject> holder;
  if (auto* delegate = delegateFor(holder)) {
    delegate->netConnection_didReceiveData(strongSelf(), data);
  }
}

void KJNetConnection::receiveFinish(std::uint64_t transfer) {
  if (!isCurrent(transfer)) return;
  // The transfer ends before the delegate hears of it, so the delegate may call start again from
  // its callback. In the other order endTransfer would wipe the new transfer's id.
  endTransfer();
  Ref<NSObject> holder;
  if (auto* delegate = delegateFor(holder)) delegate->netConnectionFinished(strongSelf());
}

void KJNetConnection::receiveFailure(std::uint64_t transfer, const Ref<NSError>& error) {
  if (!isCurrent(transfer)) return;
  endTransfer();
  Ref<NSObject> holder;
  if (auto* delegate = delegateFor(holder)) {
    delegate->netConnection_didFailWithError(strongSelf(), error);
  }
}
