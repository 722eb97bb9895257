// The observers of an object's observable properties, kept by the object itself. Only the
// properties the object announces are observable (there is no automatic change tracking), and
// a change reaches the observers on the thread that announces it, after the new value is
// readable. Observers are held weakly: one that dies is skipped and dropped.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

class KeyValueObservers {
 public:
  // Receives the key path, the changed object and the change dictionary {"new": VALUE}.
  using Handler = std::function<void(const std::string& keyPath, const Ref<NSObject>& object,
                                     const nlohmann::ordered_json& change)>;

  // One observer may observe a key path once; a second add replaces its handler.
  void add(const Ref<NSObject>& observer, const std::string& keyPath, Handler handler);
  // Removing what was never added does nothing.
  void remove(const Ref<NSObject>& observer, const std::string& keyPath);
  void removeAll(const Ref<NSObject>& observer);
  bool isObserved(const std::string& keyPath) const;

  // Calls each live observer of the key path outside the lock, so handlers may add or remove
  // observers; one removed meanwhile is not called.
  void didChange(const Ref<NSObject>& object, const std::string& keyPath,
                 const nlohmann::ordered_json& newValue);

 private:
  struct Entry {
    WeakRef<NSObject> observer;
    std::string keyPath;
    std::shared_ptr<Handler> handler;
  };

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};
