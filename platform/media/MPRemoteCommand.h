// One command of the system's media controls (play, pause, ...). Targets are held weakly: a
// target that is gone receives nothing and is dropped. Main thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/objc/NSObject.h"

enum class MPRemoteCommandHandlerStatus { success = 0, noSuchContent = 100, commandFailed = 200 };

class MPRemoteCommand : public NSObject {
  OBJC_CLASS(MPRemoteCommand, NSObject);

  using Handler = std::function<MPRemoteCommandHandlerStatus(const Ref<MPRemoteCommand>& event)>;

  MPRemoteCommand() = default;
  explicit MPRemoteCommand(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // A target may be added more than once; each addition is called.
  void addTarget_action(const Ref<NSObject>& target, Handler handler);
  // Null removes every target.
  void removeTarget(const Ref<NSObject>& target);
  std::size_t targetCount() const;

  // The system sends the command: every live target, in the order added, when enabled.
  // Answers how many handled it.
  int perform();

 private:
  struct Target {
    WeakRef<NSObject> object;
    Handler handler;
  };

  std::string name_;
  bool enabled_ = false;
  std::vector<Target> targets_;
};
