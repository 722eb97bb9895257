/*
 * Holds a permission status and a prompt answer per service in two maps under one mutex. Statuses
 * come from the JSON, from setStatus or from the first request, which turns an undetermined
 * service into authorized or denied and stores the result, so later requests repeat it.
 * Completions are posted to the main queue after the lock is released.
 */
#include "platform/foundation/DevicePermissions.h"

#include <array>
#include <utility>

#include "platform/foundation/Dispatch.h"

namespace {
using Json = nlohmann::ordered_json;
using Status = DevicePermissions::Status;

constexpr std::array<const char*, 6> kServices = {"camera",   "photos",     "contacts",
                                                  "location", "microphone", "notifications"};
// Both directions use this table: applyJSON turns a word into a status and word() does the
// reverse, so a new status needs a row here.
constexpr std::array<std::pair<const char*, Status>, 5> kWords = {{
    {"notDetermined", Status::notDetermined},
    {"restricted", Status::restricted},
    {"denied", Status::denied},
    {"authorized", Status::authorized},
    {"limited", Status::limited},
}};

bool isService(const std::string& name) {
  for (const char* service : kServices) {
    if (name == service) return true;
  }
  return false;
}

const Json* objectMember(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_object() ? &*found : nullptr;
}
}  // namespace

DevicePermissions& DevicePermissions::current() {
  static auto* permissions = new DevicePermissions;
  return *permissions;
}

void DevicePermissions::resetForTesting() {
  DevicePermissions& permissions = current();
  std::lock_guard lock(permissions.mutex_);
  permissions.statuses_.clear();
  permissions.prompts_.clear();
}

bool DevicePermissions::applyJSON(const Json& device) {
  if (!device.is_object()) return false;
  std::lock_guard lock(mutex_);
  // Entries merge into the maps: a service the JSON leaves out keeps its earlier status or prompt
  // answer.
  if (const Json* permissions = objectMember(device, "permissions")) {
    for (const auto& [service, value] : permissions->items()) {
      if (!isService(service) || !value.is_string()) continue;
      for (const auto& [text, status] : kWords) {
        if (value == text) statuses_[service] = status;
      }
    }
  }
  if (const Json* prompts = objectMember(device, "prompts")) {
    for (const auto& [service, value] : prompts->items()) {
      if (!isService(service) || !value.is_string()) continue;
      if (value == "allow" || value == "deny") prompts_[service] = value == "allow";
    }
  }
  return true;
}

Status DevicePermissions::status(const std::string& service) const {
  std::lock_guard lock(mutex_);
  auto found = statuses_.find(service);
  return found == statuses_.end() ? Status::notDetermined : found->second;
}

void DevicePermissions::setStatus(const std::string& service, Status status) {
  std::lock_guard lock(mutex_);
  statuses_[service] = status;
}

void DevicePermissions::setPromptAnswer(const std::string& service, bool allow) {
  std::lock_guard lock(mutex_);
  prompts_[service] = allow;
}

void DevicePermissions::request(const std::string& service, Completion completion) {
  Status answer;
  {
    // The status is read and the answer stored under one lock, so two simultaneous first requests
    // cannot decide differently.
    std::lock_guard lock(mutex_);
    auto found = statuses_.find(service);
    answer = found == statuses_.end() ? Status::notDetermined : found->second;
    if (answer == Status::notDetermined) {
      auto prompt = prompts_.find(service);
      // A missing prompt answer counts as allow. With prompts_ holding only camera = false, a
      // first camera request gives denied and a first photos request gives authorized.
      answer = prompt == prompts_.end() || prompt->second ? Status::authorized : Status::denied;
      statuses_[service] = answer;
    }
  }
  // A request without a completion still stores the decided status.
  if (!completion) return;
  dispatch_async(dispatch_get_main_queue(),
                 [completion = std::move(completion), answer] { completion(answer); });
}

const char* DevicePermissions::word(Status status) {
  for (const auto& [text, value] : kWords) {
    if (value == status) return text;
  }
  return "notDetermined";
}
