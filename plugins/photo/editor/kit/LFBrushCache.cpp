/*
 * Keeps one process-wide map of brushes beside a queue of their keys in insertion order. One mutex
 * guards both, so they change together.
 */
#include "plugins/photo/editor/kit/LFBrushCache.h"

#include <algorithm>

LFBrushCache& LFBrushCache::share() {
  static LFBrushCache cache;
  return cache;
}

Ref<UIImage> LFBrushCache::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto found = images_.find(key);
  return found != images_.end() ? found->second : nullptr;
}

void LFBrushCache::setObject_forKey(Ref<UIImage> image, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (image == nullptr) return;
  // Only a new key joins the queue; replacing a brush keeps its old place. Storing a 21st key
  // drops the first.
  if (images_.insert_or_assign(key, std::move(image)).second) order_.push_back(key);
  while (order_.size() > kLimit) {
    images_.erase(order_.front());
    order_.pop_front();
  }
}

void LFBrushCache::clear() {
  std::lock_guard lock(mutex_);
  images_.clear();
  order_.clear();
}

std::size_t LFBrushCache::count() const {
  std::lock_guard lock(mutex_);
  return images_.size();
}
