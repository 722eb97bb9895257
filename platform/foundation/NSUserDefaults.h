#pragma once

#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

// Small settings kept as one property list file. Every change is written through at once
// (atomically), so nothing is lost if the process dies; synchronize() writes again and
// reports whether the file is current. Without a storage path the values live in memory.
// Readers follow the device's number bridging: integers, doubles and booleans read as one
// another; a value of any other type reads as absent ("", 0, false).
class NSUserDefaults {
 public:
  static NSUserDefaults& standardUserDefaults();

  // Loads the file at `path` (an absent or unreadable file gives no values) and writes there
  // from now on.
  void setStoragePath(const std::string& path);
  // Fallbacks for absent keys; never written to the file.
  void registerDefaults(const nlohmann::ordered_json& defaults);

  // Null when absent.
  nlohmann::ordered_json objectForKey(const std::string& key) const;
  // A null value removes the key.
  void setObject(const nlohmann::ordered_json& value, const std::string& key);
  void removeObjectForKey(const std::string& key);

  std::string stringForKey(const std::string& key) const;
  long long integerForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;

  bool synchronize();

 private:
  bool persistLocked() const;

  mutable std::mutex mutex_;
  std::string path_;
  nlohmann::ordered_json values_ = nlohmann::ordered_json::object();
  nlohmann::ordered_json registered_ = nlohmann::ordered_json::object();
};
