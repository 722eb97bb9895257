/*
 * Reduces a page's video options to a bit rate, a scale and a frame rate, and applies such a scale
 * to a picture size. Zeros are replaced by defaults that match the "high" row, apart from the bit
 * rate, which no quality word touches.
 */
#include "host/media/VideoCompressionParameters.h"

#include <cmath>

namespace {

constexpr double kDefaultBitRate = 1'500'000;
constexpr float kDefaultScale = 0.8f;
constexpr double kDefaultFrameRate = 48;

struct QualityWord {
  const char* word;
  float scale;
  double frameRate;
};

constexpr QualityWord kQualityWords[] = {
    {"low", 0.3f, 25},
    {"medium", 0.5f, 30},
    {"high", 0.8f, 48},
};

// Cuts toward zero like a C cast, without the cast's undefined result for huge or NaN sides.
float cutToInteger(double side) {
  if (!std::isfinite(side)) return 0;
  return static_cast<float>(std::trunc(side));
}

}  // namespace

// "low" with a bit rate of 0, 60 fps and resolution 0.9 gives 1500000, 0.3 and 25. An unknown word
// such as "High" falls through to the explicit values, which are taken without a range check.
VideoCompressionParameters VideoCompressionParameters::choose(const std::string& quality,
                                                              unsigned long bitrate,
                                                              unsigned long fps, float resolution) {
  VideoCompressionParameters chosen;
  chosen.bitRate = bitrate == 0 ? kDefaultBitRate : static_cast<double>(bitrate);
  for (const QualityWord& entry : kQualityWords) {
    if (quality == entry.word) {
      chosen.scale = entry.scale;
      chosen.frameRate = entry.frameRate;
      return chosen;
    }
  }
  chosen.scale = resolution == 0 ? kDefaultScale : resolution;
  chosen.frameRate = fps == 0 ? kDefaultFrameRate : static_cast<double>(fps);
  return chosen;
}

CGSize VideoCompressionParameters::scaledSize(CGSize natural, float scale) {
  // Only the input is cut, so the result can be fractional: 1921.7 by 1080 at 0.5 gives 960.5 by
  // 540.
  return {cutToInteger(natural.width) * scale, cutToInteger(natural.height) * scale};
}
