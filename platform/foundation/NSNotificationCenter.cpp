/*
 * Keeps registrations in a locked list and posts by copying out the matching ones, then calling
 * their handlers with the lock released. Block registrations are tied to a token held strongly;
 * observer registrations hold their observer weakly. Removal erases the entry and also clears its
 * active flag, which is how a post already walking its copy learns of the removal.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

namespace {

// Compares ownership instead of locking the weak reference, so an object can still be told apart
// after it has expired.
bool sameObject(const WeakRef<NSObject>& weak, const Ref<NSObject>& strong) {
  return !weak.owner_before(strong) && !strong.owner_before(weak);
}

}  // namespace

bool NSNotificationCenter::Registration::matches(const NSNotification& notification) const {
  if (!name.empty() && name != notification.name()) return false;
  // An expired weak reference looks just like one that was never set, so whether a sender was
  // asked for is remembered separately.
  if (!filtersObject) return true;
  // A dead sender filter matches nothing, not everything.
  Ref<NSObject> sender = object.lock();
  return sender != nullptr && sender == notification.object();
}

bool NSNotificationCenter::Registration::belongsTo(const Ref<NSObject>& owner) const {
  return token == owner || (!token && sameObject(observer, owner));
}

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
  static NSNotificationCenter* center = new NSNotificationCenter;  // outlives worker threads
  return *center;
}

Ref<NSObject> NSNotificationCenter::addObserverForName(const std::string& name,
                                                       const Ref<NSObject>& object, Handler block) {
  // The token is a bare object: only its identity matters, when removeObserver looks for it.
  auto token = std::make_shared<NSObject>();
  auto registration = std::make_shared<Registration>(name, object, std::move(block));
  registration->token = token;
  add(std::move(registration));
  return token;
}

void NSNotificationCenter::addObserver(const Ref<NSObject>& observer, const std::string& name,
                                       const Ref<NSObject>& object, Handler handler) {
  if (!observer) return;
  auto registration = std::make_shared<Registration>(name, object, std::move(handler));
  registration->observer = observer;
  add(std::move(registration));
}

void NSNotificationCenter::add(std::shared_ptr<Registration> registration) {
  std::lock_guard lock(mutex_);
  registrations_.push_back(std::move(registration));
}

void NSNotificationCenter::removeObserver(const Ref<NSObject>& observer) {
  if (!observer) return;
  removeWhere([&](const Registration& entry) { return entry.belongsTo(observer); });
}

void NSNotificationCenter::removeObserver(const Ref<NSObject>& observer, const std::string& name,
                                          const Ref<NSObject>& object) {
  if (!observer) return;
  removeWhere([&](const Registration& entry) {
    return entry.belongsTo(observer) && (name.empty() || entry.name == name) &&
           (!object || sameObject(entry.object, object));
  });
}

void NSNotificationCenter::removeWhere(const std::function<bool(const Registration&)>& doomed) {
  // Declared before the lock, so destroyed after it is released. Objects captured by a handler may
  // call the centre as they die, and the mutex is not recursive.
  std::vector<std::shared_ptr<Registration>> removed;  // handlers are released outside the lock
  std::lock_guard lock(mutex_);
  std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& entry) {
    if (!doomed(*entry)) return false;
    entry->active = false;
    removed.push_back(entry);
    return true;
  });
}

std::vector<std::shared_ptr<NSNotificationCenter::Registration>> NSNotificationCenter::matching(
    const NSNotification& notification) {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Registration>> found;
  for (const auto& entry : registrations_) {
    if (entry->matches(notification)) found.push_back(entry);
  }
  return found;
}

void NSNotificationCenter::postNotification(const Ref<NSNotification>& notification) {
  bool sawDeadObserver = false;
  for (const auto& entry : matching(*notification)) {
    // Tested just before each call, since an earlier handler of this same post may have removed
    // the entry.
    if (!entry->active) continue;
    // Keeps a weak observer alive through its own handler.
    Ref<NSObject> owner = entry->token ? entry->token : entry->observer.lock();
    if (!owner) {
      sawDeadObserver = true;
      continue;
    }
    entry->handler(notification);
  }
  if (sawDeadObserver) {
    // Dead registrations are swept once after the loop, and expiry is tested again under the lock,
    // so one pass clears those of every name.
    removeWhere([](const Registration& entry) { return !entry.token && entry.observer.expired(); });
  }
}

void NSNotificationCenter::postNotificationName(const std::string& name,
                                                const Ref<NSObject>& object,
                                                const nlohmann::ordered_json& userInfo) {
  postNotification(std::make_shared<NSNotification>(name, object, userInfo));
}
