#include "host/net/KJNetThread.h"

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
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { run(); });
}

KJNetThread::~KJNetThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  curl_multi_cleanup(multi_);
}

void KJNetThread::add(std::uint64_t id, KJNetRequest request,
                      std::shared_ptr<KJNetEventSink> sink) {
  auto transfer = std::make_unique<KJNetTransfer>(id, std::move(request), std::move(sink));
  {
    std::lock_guard lock(mutex_);
    added_.push_back(std::move(transfer));
  }
  curl_multi_wakeup(multi_);
}

void KJNetThread::remove(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    removed_.push_back(id);
  }
  curl_multi_wakeup(multi_);
}

void KJNetThread::run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    takeCommands();
    int running = 0;
    curl_multi_perform(multi_, &running);
    collectDone();
    curl_multi_poll(multi_, nullptr, 0, kIdleWaitMs, nullptr);
  }
  for (auto& [id, transfer] : transfers_) curl_multi_remove_handle(multi_, transfer->easy());
  transfers_.clear();
}

// Additions first: a transfer cancelled before this thread saw it is added, then removed.
void KJNetThread::takeCommands() {
  std::vector<std::unique_ptr<KJNetTransfer>> added;
  std::vector<std::uint64_t> removed;
  {
    std::lock_guard lock(mutex_);
    added.swap(added_);
    removed.swap(removed_);
  }
  for (auto& transfer : added) startTransfer(std::move(transfer));
  for (std::uint64_t id : removed) {
    auto found = transfers_.find(id);
    if (found == transfers_.end()) continue;
    curl_multi_remove_handle(multi_, found->second->easy());
    transfers_.erase(found);
  }
}

void KJNetThread::startTransfer(std::unique_ptr<KJNetTransfer> transfer) {
  if (!transfer->prepare()) return;
  curl_multi_add_handle(multi_, transfer->easy());
  const std::uint64_t id = transfer->id();
  transfers_[id] = std::move(transfer);
}

void KJNetThread::collectDone() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    KJNetTransfer* transfer = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
    curl_multi_remove_handle(multi_, easy);
    if (transfer->complete(result) && transfer->prepare()) {
      curl_multi_add_handle(multi_, easy);
    } else {
      transfers_.erase(transfer->id());
    }
  }
}
