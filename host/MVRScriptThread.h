#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A thread of its own that runs blocks one at a time, in the order given: a native-rendered
// page's script world lives on it. Each queued block counts as the main run loop's background
// work until it has run or been dropped, so waiting for idle waits for the page too.
// The thread is never joined: a block may be waiting for the main thread (a synchronous
// evaluation there), so stopping only drops what is queued and lets the running block finish
// on its own; blocks keep alive what they use.
class MVRScriptThread {
 public:
  MVRScriptThread();
  // Stops the thread.
  ~MVRScriptThread();
  MVRScriptThread(const MVRScriptThread&) = delete;
  MVRScriptThread& operator=(const MVRScriptThread&) = delete;

  // Answers false, running nothing, once the thread is stopped.
  bool async(std::function<void()> block);
  bool isCurrent() const { return std::this_thread::get_id() == id_; }
  // Drops the queued blocks (outside any lock: they may hold the thread's owner) and ends the
  // thread after the running one. Any thread.
  void stop();

 private:
  struct State {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> blocks;
    bool stopping = false;
  };
  static void loop(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread::id id_;
};
