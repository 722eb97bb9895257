// The one Core Image conversion the host needs: a HEIF photo re-encoded as JPEG in its own
// colour space. The stand-in decodes with libvips and carries the picture's ICC profile into
// the JPEG (APP2 "ICC_PROFILE" segments); every other tag is dropped, as in every JPEG the
// graphics layer writes. Any thread.
#pragma once

#include <optional>

#include "platform/graphics/ImageCodec.h"

class CIContext {
 public:
  // JPEG quality of a conversion made without options.
  static constexpr double kDefaultJPEGQuality = 0.9;

  // Nullopt when the bytes are no picture, the picture exceeds the pixel cap or encoding
  // fails.
  static std::optional<ImageBytes> JPEGRepresentationOfImageData(const ImageBytes& data);
  // The JPEG with `profile` in APP2 segments after its JFIF header; the JPEG itself when the
  // profile is empty, nullopt when `jpeg` is no JPEG.
  static std::optional<ImageBytes> JPEGWithICCProfile(const ImageBytes& jpeg,
                                                      const ImageBytes& profile);
};
