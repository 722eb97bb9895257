#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/uikit/UIView.h"

// The cells a table or collection view keeps for reuse, by reuse identifier, and the classes
// registered to make new ones. Each queue holds at most `limit` cells: a data source that makes
// new cells instead of dequeuing must not make the queue grow without end.
class UICellReuseQueue {
 public:
  // A nil class forgets the identifier's class.
  void registerClass(const std::string& identifier, Class cls);
  // The registered class, or nil.
  Class registeredClass(const std::string& identifier) const;
  // A waiting cell, or null.
  Ref<UIView> dequeue(const std::string& identifier);
  // Cells without an identifier are not kept.
  void enqueue(const std::string& identifier, Ref<UIView> cell, std::size_t limit);
  std::size_t count() const;

 private:
  std::map<std::string, Class, std::less<>> classes_;
  std::map<std::string, std::vector<Ref<UIView>>, std::less<>> waiting_;
};
