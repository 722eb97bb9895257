/*
 * Keeps a list of weak targets with their handlers and calls them in order when the command is
 * performed. Dead entries stay in the list until the next removal or enabled `perform`, so
 * counting skips them.
 */
#include "platform/media/MPRemoteCommand.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MPRemoteCommand) {}

void MPRemoteCommand::addTarget_action(const Ref<NSObject>& target, Handler handler) {
  if (target == nullptr || !handler) return;
  targets_.push_back({target, std::move(handler)});
}

void MPRemoteCommand::removeTarget(const Ref<NSObject>& target) {
  // A null target matches every entry; any other call also sweeps out entries whose object is
  // gone.
  std::erase_if(targets_, [&](const Target& entry) {
    const Ref<NSObject> live = entry.object.lock();
    return target == nullptr || live == nullptr || live == target;
  });
}

std::size_t MPRemoteCommand::targetCount() const {
  std::size_t count = 0;
  for (const Target& entry : targets_) count += entry.object.expired() ? 0 : 1;
  return count;
}

int MPRemoteCommand::perform() {
  if (!enabled_) return 0;
  std::erase_if(targets_, [](const Target& entry) { return entry.object.expired(); });
  // Handlers may add or remove targets: the ones present now are called.
  const std::vector<Target> due = targets_;
  const auto event = std::static_pointer_cast<MPRemoteCommand>(self());
  int handled = 0;
  for (const Target& entry : due) {
    // Checked again because an earlier handler may have released this target; the strong reference
    // keeps it alive during its own handler.
    const Ref<NSObject> live = entry.object.lock();
    if (live == nullptr) continue;
    if (entry.handler(event) == MPRemoteCommandHandlerStatus::success) ++handled;
  }
  return handled;
}
