#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

// The host's page server for home-screen shortcuts: the browser opens
// http://127.0.0.1:13131/mKsHotCut.html?<percent-escaped JSON options> and receives a page
// that carries the options (name, icon, application). It listens on the loopback address
// only, answers GET for that one path and 404 for anything else, one connection at a time
// on its own thread. Started on first need and kept for the process.
class MVRShortcutServer {
 public:
  static constexpr int kPort = 13131;
  static constexpr const char* kPath = "/mKsHotCut.html";
  // The longest escaped query an address may carry: well inside what one request may hold.
  static constexpr std::size_t kMaxQuery = 32 * 1024;

  static MVRShortcutServer& shared();
  // True when listening (already, or from now); false when the port cannot be taken.
  bool start();
  bool isRunning() const { return listener_ >= 0; }
  // The page for a query (the escaped options); the options that do not parse give a page
  // without data.
  static std::string pageForQuery(const std::string& query);

  ~MVRShortcutServer();

 private:
  MVRShortcutServer() = default;
  void serve();
  void answer(int connection);

  std::mutex lock_;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};
