#include "platform/objc/ObjcClass.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/objc/Protocol.h"

namespace {
struct CacheEntry {
  SEL sel;
  Method method;  // null: the class does not answer the selector
};

// Replaced caches and their entries may still be read by a thread mid-probe, so they are
// retired here rather than freed. Caches are only replaced when methods are added.
std::deque<std::shared_ptr<void>>& graveyard() {
  static auto* retired = new std::deque<std::shared_ptr<void>>;
  return *retired;
}

template <class T>
auto keepForever(std::shared_ptr<T> object) {
  auto raw = object.get();
  graveyard().push_back(std::move(object));
  return raw;
}

// Methods, cache entries and caches live as long as the process and are made under the
// runtime lock: each kind is packed into one never-freed store (a few blocks for the
// thousands every start registers) rather than allocated one by one.
template <class T, class... Args>
T* keptForever(Args&&... args) {
  static auto* store = new std::deque<T>;
  return &store->emplace_back(std::forward<Args>(args)...);
}

std::size_t slotOf(SEL sel, std::size_t mask) {
  auto bits = reinterpret_cast<std::uintptr_t>(sel);
  return ((bits >> 4) ^ (bits >> 12)) & mask;
}
}  // namespace

struct ObjcClass::Cache {
  std::size_t mask;
  std::size_t used = 0;
  std::atomic<const CacheEntry*>* slots;

  explicit Cache(std::size_t capacity) : mask(capacity - 1) {
    slots = keepForever(std::shared_ptr<std::atomic<const CacheEntry*>[]>(
        new std::atomic<const CacheEntry*>[capacity]));
    for (std::size_t i = 0; i < capacity; ++i) slots[i].store(nullptr, std::memory_order_relaxed);
  }
};

std::recursive_mutex& objc_runtimeLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

ObjcClass::ObjcClass(std::string name, Class superclass, Factory factory, bool isMeta)
    : name_(std::move(name)),
      superclass_(superclass),
      factory_(std::move(factory)),
      isMeta_(isMeta),
      // Every class starts with one shared single-slot cache that stays empty (most classes
      // are never sent a message): the first fill gives the class a cache of its own.
      cache_([] {
        static Cache* empty = new Cache(1);
        return empty;
      }()) {}

ObjcClass::~ObjcClass() = default;

Ref<NSObject> ObjcClass::allocate() const {
  return factory_ ? factory_() : nullptr;
}

Method ObjcClass::lookUp(SEL sel) {
  Cache* cache = cache_.load(std::memory_order_acquire);
  for (std::size_t i = slotOf(sel, cache->mask);; i = (i + 1) & cache->mask) {
    const CacheEntry* entry = cache->slots[i].load(std::memory_order_acquire);
    if (entry == nullptr) break;
    if (entry->sel == sel) return entry->method;
  }
  std::lock_guard guard(objc_runtimeLock());
  Method method = slowLookUp(sel);
  remember(sel, method);
  return method;
}

Method ObjcClass::slowLookUp(SEL sel) const {
  for (const ObjcClass* cls = this; cls != nullptr; cls = cls->superclass_) {
    if (Method method = cls->ownMethod(sel)) return method;
  }
  return nullptr;
}

void ObjcClass::remember(SEL sel, Method method) {
  Cache* cache = cache_.load(std::memory_order_relaxed);
  if ((cache->used + 1) * 4 > (cache->mask + 1) * 3) {
    Cache* bigger = keptForever<Cache>(std::max<std::size_t>(8, (cache->mask + 1) * 2));
    for (std::size_t i = 0; i <= cache->mask; ++i) {
      const CacheEntry* entry = cache->slots[i].load(std::memory_order_relaxed);
      if (entry == nullptr) continue;
      std::size_t slot = slotOf(entry->sel, bigger->mask);
      while (bigger->slots[slot].load(std::memory_order_relaxed) != nullptr) {
        slot = (slot + 1) & bigger->mask;
      }
      bigger->slots[slot].store(entry, std::memory_order_relaxed);
      ++bigger->used;
    }
    cache_.store(bigger, std::memory_order_release);
    cache = bigger;
  }
  std::size_t slot = slotOf(sel, cache->mask);
  while (const CacheEntry* entry = cache->slots[slot].load(std::memory_order_relaxed)) {
    if (entry->sel == sel) return;
    slot = (slot + 1) & cache->mask;
  }
  const CacheEntry* entry = keptForever<CacheEntry>(sel, method);
  cache->slots[slot].store(entry, std::memory_order_release);
  ++cache->used;
}

void ObjcClass::flushCache() {
  std::lock_guard guard(objc_runtimeLock());
  if (cache_.load(std::memory_order_relaxed)->used == 0) return;
  cache_.store(keptForever<Cache>(8), std::memory_order_release);
}

std::vector<Method> ObjcClass::methods() const {
  std::lock_guard guard(objc_runtimeLock());
  return methods_;
}

Method ObjcClass::ownMethod(SEL sel) const {
  std::lock_guard guard(objc_runtimeLock());
  for (Method method : methods_) {
    if (method->name == sel) return method;
  }
  return nullptr;
}

bool ObjcClass::addMethod(SEL sel, IMP imp, const char* types, ObjcReach reach) {
  std::lock_guard guard(objc_runtimeLock());
  if (ownMethod(sel) != nullptr) return false;
  // Methods live as long as the process: entry points and caches refer to them freely.
  methods_.push_back(keptForever<ObjcMethod>(sel, types, imp, reach == ObjcReach::page,
                                             reach == ObjcReach::script));
  return true;
}

void ObjcClass::replaceMethod(SEL sel, IMP imp, const char* types) {
  std::lock_guard guard(objc_runtimeLock());
  Method method = keptForever<ObjcMethod>(sel, types, imp, false);
  for (Method& each : methods_) {
    if (each->name == sel) {
      each = method;
      return;
    }
  }
  methods_.push_back(method);
}

std::vector<Protocol*> ObjcClass::protocols() {
  std::lock_guard guard(objc_runtimeLock());
  std::erase_if(pendingProtocols_, [this](const std::string& name) {
    Protocol* protocol = objc_getProtocol(name);
    if (protocol != nullptr) addProtocol(protocol);
    return protocol != nullptr;
  });
  return protocols_;
}

void ObjcClass::addProtocolNamed(const std::string& name) {
  std::lock_guard guard(objc_runtimeLock());
  pendingProtocols_.push_back(name);
}

bool ObjcClass::addProtocol(Protocol* protocol) {
  std::lock_guard guard(objc_runtimeLock());
  for (Protocol* existing : protocols_) {
    if (existing == protocol) return false;
  }
  protocols_.push_back(protocol);
  return true;
}
