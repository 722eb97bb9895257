#include "platform/objc/ObjcSelector.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {
// Selectors are packed into one store (a thousand are registered at every start), and the
// index is sized for them up front so registration does not rehash.
struct SelectorTable {
  SelectorTable() { byName.reserve(4096); }
  std::shared_mutex lock;
  std::deque<ObjcSelector> selectors;
  std::unordered_map<std::string_view, SEL> byName;
};

SelectorTable& table() {
  static SelectorTable* instance = new SelectorTable;  // outlives static destructors
  return *instance;
}
}  // namespace

SEL sel_lookup(std::string_view name) {
  SelectorTable& t = table();
  std::shared_lock read(t.lock);
  auto found = t.byName.find(name);
  return found == t.byName.end() ? nullptr : found->second;
}

SEL sel_registerName(std::string_view name) {
  if (SEL existing = sel_lookup(name)) return existing;
  SelectorTable& t = table();
  std::unique_lock write(t.lock);
  auto found = t.byName.find(name);
  if (found != t.byName.end()) return found->second;
  SEL sel = &t.selectors.emplace_back(ObjcSelector{std::string(name)});
  t.byName.emplace(std::string_view(sel->name), sel);
  return sel;
}

const char* sel_getName(SEL sel) {
  return sel == nullptr ? "<null selector>" : sel->name.c_str();
}
