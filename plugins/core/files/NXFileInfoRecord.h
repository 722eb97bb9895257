#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "host/image/ZVImageFormat.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/MediaAsset.h"

// The records the file module's information actions answer.
class NXFileInfoRecord {
 public:
  using Json = nlohmann::ordered_json;

  // {"digest", "size"}.
  static Json digest(const std::string& digest, std::uint64_t size);

  // {"path": file URL of `path` ("" when `path` is empty), "width", "height" (points),
  // "orientation", "type"}.
  static Json image(const UIImage& image, const std::string& path, ZVImageFormat format);

  // A loaded asset: "duration" (seconds, raised to a whole number), one dictionary of common
  // keys per metadata format that has any, "size", and for the first video track
  // "orientation", "width", "height" (as displayed), "type" (MIME type of `path` or
  // "unknown"), "bps" (kilobits per second), "fps", "resolution" (stored "W*H").
  static Json media(const MediaAsset& asset, const std::string& path);

  // The preferred transform's orientation name: "up", "down", "left" or "right".
  static const char* orientationOf(const CGAffineTransform& transform);
  // Bits per second, rounded to the nearest bit, as whole kilobits (remainder dropped).
  static long kilobitsPerSecond(double bitsPerSecond);
};
