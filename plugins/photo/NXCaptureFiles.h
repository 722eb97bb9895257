#pragma once

#include <string>

#include "platform/graphics/UIImage.h"

// How the camera's results reach their files. Every write replaces the target whole (a
// temporary beside it, renamed over it), so a name the page gave is never left half written.
// Any thread.
class NXCaptureFiles {
 public:
  // JPEG at `jpegQuality` (0...1) unless `encodingType` is 0 (PNG). False when the image has
  // no pixels or the file cannot be written.
  static bool writeImage(const Ref<UIImage>& image, long encodingType, double jpegQuality,
                         const std::string& path);
  static bool copyFile(const std::string& from, const std::string& to);
  // Deletes a recording and its ".largeThumbnail" poster, only when it lies in `folder`.
  static void removeRecording(const std::string& path, const std::string& folder);
};
