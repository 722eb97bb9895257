/*
 * Keeps a mutex-guarded list of weak observers with their key paths and handlers, and announces
 * changes to them. didChange() copies the matching entries under the lock, then rechecks each one
 * just before calling it. Handlers sit behind shared pointers, so the copy keeps a handler alive
 * while it runs, and its address tells whether the entry is still registered.
 */
#include "platform/objc/KeyValueObservers.h"

#include <algorithm>

void KeyValueObservers::add(const Ref<NSObject>& observer, const std::string& keyPath,
                            Handler handler) {
  if (observer == nullptr || !handler) return;
  std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (entry.observer.lock() == observer && entry.keyPath == keyPath) {
      // A new pointer, not an assignment into the old handler: a didChange() under way keeps its
      // own copy intact, and its recheck no longer finds the old address, so a replaced handler
      // that has not started is skipped.
      entry.handler = std::make_shared<Handler>(std::move(handler));
      return;
    }
  }
  entries_.push_back({observer, keyPath, std::make_shared<Handler>(std::move(handler))});
}

void KeyValueObservers::remove(const Ref<NSObject>& observer, const std::string& keyPath) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& entry) {
    const Ref<NSObject> live = entry.observer.lock();
    // Entries whose observer has died go too, whatever their key path.
    return live == nullptr || (live == observer && entry.keyPath == keyPath);
  });
}

void KeyValueObservers::removeAll(const Ref<NSObject>& observer) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& entry) {
    const Ref<NSObject> live = entry.observer.lock();
    return live == nullptr || live == observer;
  });
}

bool KeyValueObservers::isObserved(const std::string& keyPath) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.keyPath == keyPath && !entry.observer.expired();
  });
}

void KeyValueObservers::didChange(const Ref<NSObject>& object, const std::string& keyPath,
                                  const nlohmann::ordered_json& newValue) {
  std::vector<std::pair<WeakRef<NSObject>, std::shared_ptr<Handler>>> due;
  {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
      if (entry.keyPath == keyPath) due.emplace_back(entry.observer, entry.handler);
    }
  }
  const nlohmann::ordered_json change = {{"new", newValue}};
  for (const auto& [observer, handler] : due) {
    // The strong reference keeps the observer alive until its handler returns.
    const Ref<NSObject> live = observer.lock();
    if (live == nullptr) continue;
    {
      // An earlier handler in this loop, or another thread, may have removed the entry since the
      // copy was made.
      std::lock_guard lock(mutex_);
      const bool stillThere = std::any_of(entries_.begin(), entries_.end(),
                                          [&](const Entry& e) { return e.handler == handler; });
      if (!stillThere) continue;
    }
    (*handler)(keyPath, object, change);
  }
}
