#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/objc/NSObject.h"

// The objects a bridge module has handed to scripts, by id, and which of them belong to a
// frame's web engine. Safe from any thread: the host calls from any thread and forwarded
// calls enter their arguments from whatever thread native code uses. Objects are released
// outside the lock, so their destructors may use the table.
class NXObjectTable {
 public:
  // "native_%d" from a counter shared by every table of the process, increased before use.
  static std::string makeID();

  // Stores under `key` (replacing what was there) or, with an empty key, under a new id;
  // answers the id.
  std::string track(Ref<NSObject> object, const std::string& key);
  // Null when nothing is under the id.
  Ref<NSObject> object(const std::string& key) const;
  void remove(const std::string& key);
  // Records that the object under `key` belongs to `engine`; answers whether this was the
  // first such record.
  bool trackFrame(const std::string& key, const Ref<NSObject>& engine);
  // Drops every object that belongs to `engine`, and its records.
  void dropFrame(const NSObject* engine);

 private:
  mutable std::mutex lock_;
  std::unordered_map<std::string, Ref<NSObject>> objects_;
  std::unordered_map<std::string, Ref<NSObject>> frameIndex_;
  bool framesSeen_ = false;
};
