#pragma once

#include <list>
#include <string>
#include <unordered_map>

#include "platform/graphics/UIImage.h"

// The pictures page maps load from files (marker icons and frames, bubble icons and
// pictures), each decoded once per path while it stays among the most recently used. A map
// redraws its markers on every pan and reload: decoding the same file each time would cost
// more than the drawing. Pictures decode under the graphics pixel cap. Main thread only.
class NXMapImageStore {
 public:
  static constexpr std::size_t kCapacity = 64;

  // Null for an empty path or a file that is no picture (not remembered: it may appear).
  static Ref<UIImage> imageAtPath(const std::string& path);
  // A data URL ("data:...;base64,...") or plain Base64 text; null when it decodes to no
  // picture. Not remembered: each text is its own picture.
  static Ref<UIImage> imageWithDataURL(const std::string& text);
  static void resetForTesting();

 private:
  struct Entry {
    Ref<UIImage> image;
    std::list<std::string>::iterator age;
  };
  static NXMapImageStore& shared();

  std::unordered_map<std::string, Entry> images_;
  std::list<std::string> ages_;  // most recent first
};
