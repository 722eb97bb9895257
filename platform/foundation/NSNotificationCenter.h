#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSNotification.h"

// Delivers notifications synchronously on the posting thread, in registration order. Handlers
// run outside the lock, so they may post, add or remove observers; one removed during a post
// is not called afterwards, one added during a post first hears the next post. An empty name
// matches every name; a null object matches every sender. The sender filter is held weakly.
class NSNotificationCenter {
 public:
  using Handler = std::function<void(const Ref<NSNotification>&)>;

  static NSNotificationCenter& defaultCenter();

  // The centre keeps the block until the answered token is removed.
  Ref<NSObject> addObserverForName(const std::string& name, const Ref<NSObject>& object,
                                   Handler block);
  // Held weakly: once `observer` dies its registrations are skipped and dropped.
  void addObserver(const Ref<NSObject>& observer, const std::string& name,
                   const Ref<NSObject>& object, Handler handler);
  // Takes out every registration of an observer or a token.
  void removeObserver(const Ref<NSObject>& observer);
  // Takes out the observer's registrations for a name and sender; empty and null match all.
  void removeObserver(const Ref<NSObject>& observer, const std::string& name,
                      const Ref<NSObject>& object);

  void postNotification(const Ref<NSNotification>& notification);
  void postNotificationName(const std::string& name, const Ref<NSObject>& object = nullptr,
                            const nlohmann::ordered_json& userInfo = nullptr);

 private:
  struct Registration {
    Registration(const std::string& name, const Ref<NSObject>& object, Handler handler)
        : name(name),
          filtersObject(object != nullptr),
          object(object),
          handler(std::move(handler)) {}

    std::string name;
    bool filtersObject = false;
    WeakRef<NSObject> object;
    // Set for a weak observer; a block's registration is owned by the token it answered.
    WeakRef<NSObject> observer;
    Ref<NSObject> token;
    Handler handler;
    std::atomic<bool> active{true};

    bool matches(const NSNotification& notification) const;
    bool belongsTo(const Ref<NSObject>& owner) const;
  };

  void add(std::shared_ptr<Registration> registration);
  void removeWhere(const std::function<bool(const Registration&)>& doomed);
  std::vector<std::shared_ptr<Registration>> matching(const NSNotification& notification);

  std::mutex mutex_;
  std::vector<std::shared_ptr<Registration>> registrations_;
};
