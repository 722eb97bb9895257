// Brush images made from the picture being edited, by name; at most 20, the oldest going
// first. Safe from any thread (brushes are made in the background).
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "platform/graphics/UIImage.h"

class LFBrushCache {
 public:
  static constexpr std::size_t kLimit = 20;

  static LFBrushCache& share();

  Ref<UIImage> objectForKey(const std::string& key) const;
  void setObject_forKey(Ref<UIImage> image, const std::string& key);
  void clear();
  std::size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Ref<UIImage>> images_;
  std::deque<std::string> order_;
};
