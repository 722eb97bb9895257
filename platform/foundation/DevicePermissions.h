// The user's answers to the device's permission prompts, per service: "camera", "photos",
// "contacts", "location", "microphone", "notifications". The application manifest's "device"
// object sets them:
//   "permissions"  {service: "authorized" | "denied" | "restricted" | "notDetermined" |
//                  "limited"}, the state at launch (default "notDetermined");
//   "prompts"      {service: "allow" | "deny"}, how the user answers a prompt (default "allow").
// Unknown services and values of another kind or spelling are passed over. Any thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

class DevicePermissions {
 public:
  enum class Status { notDetermined, restricted, denied, authorized, limited };
  using Completion = std::function<void(Status)>;

  static DevicePermissions& current();
  static void resetForTesting();

  // Answers false, changing nothing, when `device` is not an object.
  bool applyJSON(const nlohmann::ordered_json& device);

  Status status(const std::string& service) const;
  // Test hooks: what the device has decided, and how the user answers the next prompt.
  void setStatus(const std::string& service, Status status);
  void setPromptAnswer(const std::string& service, bool allow);

  // Not determined: the user is asked and answers with the service's prompt answer, which
  // becomes its state. The completion runs once with the state, on a later turn of the main
  // run loop, whatever the calling thread.
  void request(const std::string& service, Completion completion);

  // "authorized" for Status::authorized, and so on.
  static const char* word(Status status);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Status> statuses_;
  std::map<std::string, bool> prompts_;
};
