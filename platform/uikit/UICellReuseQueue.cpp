/*
 * Keeps one stack of spare cells per identifier, apart from the registered classes, and gives up
 * its own reference when a cell is dequeued.
 */
#include "platform/uikit/UICellReuseQueue.h"

void UICellReuseQueue::registerClass(const std::string& identifier, Class cls) {
  if (cls == nullptr) {
    classes_.erase(identifier);
    return;
  }
  classes_[identifier] = cls;
}

Class UICellReuseQueue::registeredClass(const std::string& identifier) const {
  auto found = classes_.find(identifier);
  return found == classes_.end() ? nullptr : found->second;
}

Ref<UIView> UICellReuseQueue::dequeue(const std::string& identifier) {
  auto found = waiting_.find(identifier);
  if (found == waiting_.end() || found->second.empty()) return nullptr;
  // Takes the cell queued last; its reference moves to the caller.
  Ref<UIView> cell = std::move(found->second.back());
  found->second.pop_back();
  return cell;
}

void UICellReuseQueue::enqueue(const std::string& identifier, Ref<UIView> cell, std::size_t limit) {
  if (identifier.empty() || cell == nullptr) return;
  std::vector<Ref<UIView>>& queue = waiting_[identifier];
  // The limit counts this identifier's cells only; beyond it the cell is dropped, and freed unless
  // someone else holds it.
  if (queue.size() < limit) queue.push_back(std::move(cell));
}

std::size_t UICellReuseQueue::count() const {
  std::size_t total = 0;
  for (const auto& [identifier, queue] : waiting_) total += queue.size();
  return total;
}
