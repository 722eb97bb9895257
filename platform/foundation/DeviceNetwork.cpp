/*
 * Holds one process-wide network kind behind a mutex, handing out copies so that no caller reads
 * the shared text.
 */
#include "platform/foundation/DeviceNetwork.h"

namespace {
constexpr const char* kDefaultType = "wifi";

struct State {
  std::mutex mutex;
  std::string type = kDefaultType;
};

State& state() {
  // Never deleted, so a call made during process exit still finds a live mutex.
  static auto* shared = new State;
  return *shared;
}
}  // namespace

std::string DeviceNetwork::type() {
  std::lock_guard lock(state().mutex);
  return state().type;
}

void DeviceNetwork::setType(const std::string& type) {
  if (type.empty()) return;
  std::lock_guard lock(state().mutex);
  state().type = type;
}

void DeviceNetwork::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().type = kDefaultType;
}
