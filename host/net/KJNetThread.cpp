/*
 * Drives the libcurl transfers on one thread. Callers queue additions, removals and resumptions
 * under mutex_ and wake the loop, which takes the commands, lets curl work, collects finished
 * transfers and then sleeps in curl_multi_poll. A finished transfer is either prepared and added
 * again for a redirect or erased. transfers_ needs no lock because only the loop touches it.
 */
#include "host/net/KJNetThread.h"

#include "host/net/KJNetEventSink.h"
#include "host/net/KJNetTransfer.h"

namespace {

// An idle wait; curl_multi_poll returns earlier for sockets, its own timers and wake-ups.
constexpr int kIdleWaitMs = 60'000;

}  // namespace

KJNetThread& KJNetThread::shared() {
  // Destroyed at exit before the TLS library that curl_global_init set up, so the thread
  // stops while its handles can still be cleaned up.
  static KJNetThread thread;
  return thread;
}

KJNetThread::KJNetThread() {
  CurlLibrary::api().curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = CurlLibrary::api().curl_multi_init();
  // Started last, because run uses multi_ at once.
  thread_ = std::thread([this] { run(); });
}

KJNetThread::~KJNetThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Without the wake-up, join could wait out the whole idle poll.
  CurlLibrary::api().curl_multi_wakeup(multi_);
  thread_.join();
  CurlLibrary::api().curl_multi_cleanup(multi_);
}

void KJNetThread::add(std::uint64_t id, KJNetRequest request,
                      std::shared_ptr<KJNetEventSink> sink) {
  // Built on the calling thread, so the request's time-out counts from this call and not from when
  // the loop picks it up.
  auto transfer = std::make_unique<KJNetTransfer>(id, std::move(request), std::move(sink));
  {
    std::lock_guard lock(mutex_);
    added_.push_back(std::move(transfer));
  }
  CurlLibrary::api().curl_multi_wakeup(multi_);
}

void KJNetThread::remove(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    removed_.push_back(id);
  }
  CurlLibrary::api().curl_multi_wakeup(multi_);
}

void KJNetThread::resume(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    resumed_.push_back(id);
  }
  CurlLibrary::api().curl_multi_wakeup(multi_);
}

void KJNetThread::run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    takeCommands();
    int running = 0;
    CurlLibrary::api().curl_multi_perform(multi_, &running);
    collectDone();
    // A wake-up sent while the loop is busy is remembered by curl and ends this wait at once, so a
    // command queued after takeCommands is not left lying.
    CurlLibrary::api().curl_multi_poll(multi_, nullptr, 0, kIdleWaitMs, nullptr);
  }
  // Easy handles leave the multi handle before clear() destroys them; the sinks of these transfers
  // get no final event.
  for (auto& [id, transfer] : transfers_)
    CurlLibrary::api().curl_multi_remove_handle(multi_, transfer->easy());
  transfers_.clear();
}

// Additions first: a transfer cancelled before this thread saw it is added, then removed.
// A paused transfer is resumed here, outside curl's callbacks, which resuming may call.
void KJNetThread::takeCommands() {
  std::vector<std::unique_ptr<KJNetTransfer>> added;
  std::vector<std::uint64_t> removed;
  std::vector<std::uint64_t> resumed;
  {
    // The lock covers only the swaps, so callers do not wait while curl works.
    std::lock_guard lock(mutex_);
    added.swap(added_);
    removed.swap(removed_);
    resumed.swap(resumed_);
  }
  for (auto& transfer : added) startTransfer(std::move(transfer));
  for (std::uint64_t id : removed) {
    auto found = transfers_.find(id);
    if (found == transfers_.end()) continue;
    CurlLibrary::api().curl_multi_remove_handle(multi_, found->second->easy());
    transfers_.erase(found);
  }
  for (std::uint64_t id : resumed) {
    auto found = transfers_.find(id);
    if (found != transfers_.end())
      CurlLibrary::api().curl_easy_pause(found->second->easy(), CURLPAUSE_CONT);
  }
}

void KJNetThread::startTransfer(std::unique_ptr<KJNetTransfer> transfer) {
  // When prepare fails it has already told the sink, and the transfer is simply destroyed.
  if (!transfer->prepare()) return;
  CurlLibrary::api().curl_multi_add_handle(multi_, transfer->easy());
  const std::uint64_t id = transfer->id();
  transfers_[id] = std::move(transfer);
}

void KJNetThread::collectDone() {
  int left = 0;
  while (CURLMsg* message = CurlLibrary::api().curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    // Copied out now, because the message does not survive curl_multi_remove_handle.
    const CURLcode result = message->data.result;
    KJNetTransfer* transfer = nullptr;
    CurlLibrary::api().curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
    CurlLibrary::api().curl_multi_remove_handle(multi_, easy);
    // complete answers true only for a redirect to follow. If the time then proves to be up,
    // prepare reports it and the transfer is erased like a finished one.
    if (transfer->complete(result) && transfer->prepare()) {
      CurlLibrary::api().curl_multi_add_handle(multi_, easy);
    } else {
      transfers_.erase(transfer->id());
    }
  }
}
