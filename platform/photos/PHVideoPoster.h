#pragma once

#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/UIImage.h"

// The picture a library video shows: its first decodable frame, scaled while converting to
// fit `target` (pixels; the frame's own size when a side is not positive, never enlarged) and
// turned upright by the track's display matrix. Null when the file has no decodable video.
// Any thread.
class PHVideoPoster {
 public:
  static Ref<UIImage> posterOfFile(const std::string& path, CGSize target, long contentMode);
};
