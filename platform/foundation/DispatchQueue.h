#pragma once

#include <functional>
#include <memory>
#include <string>

// A queue of blocks. Shared ownership: a queue with blocks still pending stays alive until they
// have run, as on the device.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  explicit DispatchQueue(std::string label) : label_(std::move(label)) {}
  virtual ~DispatchQueue() = default;
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  const std::string& label() const { return label_; }
  virtual void async(std::function<void()> block) = 0;
  // Returns once `block` has run.
  virtual void sync(const std::function<void()>& block) = 0;

 protected:
  // Runs `block` on the calling thread as this queue's work, so that a sync call back onto
  // this queue from inside it runs inline instead of waiting on itself.
  void runHeld(const std::function<void()>& block);
  bool isHeldByCurrentThread() const;
  // Wraps an asynchronous block so the main run loop counts it as background work until it
  // has run and its captures are gone.
  static std::function<void()> counted(std::function<void()> block);

 private:
  const std::string label_;
};
