#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/CurlLibrary.h"

#include "host/net/KJNetRequest.h"

class KJNetEventSink;
class KJNetTransfer;

// The process's one network thread, driving one libcurl multi handle. Other threads only
// queue commands; easy handles are added, removed and cleaned up here, outside curl's
// callbacks. Time-outs run on the multi handle's own timers.
class KJNetThread {
 public:
  static KJNetThread& shared();

  KJNetThread(const KJNetThread&) = delete;
  KJNetThread& operator=(const KJNetThread&) = delete;
  ~KJNetThread();

  void add(std::uint64_t id, KJNetRequest request, std::shared_ptr<KJNetEventSink> sink);
  // Drops the transfer if it still runs; its sink hears nothing more.
  void remove(std::uint64_t id);
  // Continues a transfer its sink paused (see KJNetEventSink::data); any thread.
  void resume(std::uint64_t id);

 private:
  KJNetThread();
  void run();
  void takeCommands();
  void startTransfer(std::unique_ptr<KJNetTransfer> transfer);
  void collectDone();

  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<std::unique_ptr<KJNetTransfer>> added_;
  std::vector<std::uint64_t> removed_;
  std::vector<std::uint64_t> resumed_;
  bool stopping_ = false;
  std::map<std::uint64_t, std::unique_ptr<KJNetTransfer>> transfers_;  // network thread only
  std::thread thread_;
};
