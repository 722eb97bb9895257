#include "platform/objc/ObjcSelector.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {
struct SelectorTable {
  std::shared_mutex lock;
  std::unordered_map<std::string_view, std::unique_ptr<ObjcSelector>> byName;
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
  return found == t.byName.end() ? nullptr : found->second.get();
}

SEL sel_registerName(std::string_view name) {
  if (SEL existing = sel_lookup(name)) return existing;
  SelectorTable& t = table();
  std::unique_lock write(t.lock);
  auto found = t.byName.find(name);
  if (found != t.byName.end()) return found->second.get();
  auto sel = std::make_unique<ObjcSelector>(ObjcSelector{std::string(name)});
  SEL result = sel.get();
  t.byName.emplace(std::string_view(sel->name), std::move(sel));
  return result;
}

const char* sel_getName(SEL sel) {
  return sel == nullptr ? "<null selector>" : sel->name.c_str();
}
