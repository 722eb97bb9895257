/*
 * Gives the application one shared set of media commands and routes a command word to the one with
 * that name.
 */
#include "platform/media/MPRemoteCommandCenter.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MPRemoteCommandCenter) {}

namespace {

Ref<MPRemoteCommandCenter>& shared() {
  static auto* center = new Ref<MPRemoteCommandCenter>(objc_new<MPRemoteCommandCenter>());
  return *center;
}

}  // namespace

Ref<MPRemoteCommandCenter> MPRemoteCommandCenter::sharedCommandCenter() {
  return shared();
}

// Commands obtained from the previous center are not carried over, nor are their targets.
void MPRemoteCommandCenter::resetForTesting() {
  shared() = objc_new<MPRemoteCommandCenter>();
}

bool MPRemoteCommandCenter::simulateCommand(const std::string& command) {
  for (const Ref<MPRemoteCommand>& candidate : {play_, pause_, next_, previous_, toggle_}) {
    if (candidate->name() != command) continue;
    candidate->perform();
    // True means the word was known, even when the command is disabled or has no targets.
    return true;
  }
  return false;
}
