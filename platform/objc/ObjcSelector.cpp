#include "platform/objc/ObjcSelector.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

// The names' characters, packed into large blocks instead of a heap string each.
class NameStore {
 public:
  std::string_view keep(std::string_view name) {
    const std::size_t size = name.size() + 1;
    if (size > kBlock - used_ || blocks_.empty()) {
      blocks_.push_back(std::make_unique<char[]>(std::max(size, kBlock)));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\0';
    used_ += size;
    return {at, name.size()};
  }

 private:
  static constexpr std::size_t kBlock = 16 * 1024;
  std::deque<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
};

// Selectors are packed into one store (a thousand are registered at every start) and found
// through an open-addressed index sized for them up front: no allocation per name, no rehash
// while a start registers them, and each name hashed once.
class SelectorTable {
 public:
  SelectorTable() : slots_(kFirstSlots) {}

  SEL lookup(std::string_view name) {
    const std::size_t hash = std::hash<std::string_view>{}(name);
    std::shared_lock read(lock_);
    return slots_[slotFor(name, hash)].sel;
  }

  SEL registerName(std::string_view name) {
    const std::size_t hash = std::hash<std::string_view>{}(name);
    {
      std::shared_lock read(lock_);
      if (SEL found = slots_[slotFor(name, hash)].sel) return found;
    }
    std::unique_lock write(lock_);
    Slot& slot = slots_[slotFor(name, hash)];
    if (slot.sel != nullptr) return slot.sel;
    SEL sel = &selectors_.emplace_back(ObjcSelector{names_.keep(name)});
    slot = {hash, sel};
    if (++count_ * 2 > slots_.size()) grow();
    return sel;
  }

 private:
  static constexpr std::size_t kFirstSlots = 4096;
  struct Slot {
    std::size_t hash = 0;
    SEL sel = nullptr;
  };

  // The slot holding `name`, or the empty one where it would go.
  std::size_t slotFor(std::string_view name, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].sel != nullptr && (slots_[at].hash != hash || slots_[at].sel->name != name)) {
      at = (at + 1) & mask;
    }
    return at;
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.sel != nullptr) slots_[slotFor(slot.sel->name, slot.hash)] = slot;
    }
  }

  std::shared_mutex lock_;
  std::deque<ObjcSelector> selectors_;
  NameStore names_;
  std::vector<Slot> slots_;  // a power of two, at most half full
  std::size_t count_ = 0;
};

SelectorTable& table() {
  static SelectorTable* instance = new SelectorTable;  // outlives static destructors
  return *instance;
}
}  // namespace

SEL sel_lookup(std::string_view name) {
  return table().lookup(name);
}

SEL sel_registerName(std::string_view name) {
  return table().registerName(name);
}

const char* sel_getName(SEL sel) {
  return sel == nullptr ? "<null selector>" : sel->name.data();
}
