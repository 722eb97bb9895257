// The rules that turn image compression options into numbers: output format, quality,
// rotation, output size and clip area. Pure functions over the raw option values.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/graphics/CGGeometry.h"

// The keys of the clip dictionary (the host's left, top, width and height names).
struct ImageClipKeys {
  std::string left = "left";
  std::string top = "top";
  std::string width = "width";
  std::string height = "height";
};

class ImageOptionRules {
 public:
  using json = nlohmann::ordered_json;

  static constexpr int kFormatJPEG = 0;
  static constexpr int kFormatPNG = 1;

  struct Clip {
    CGRect rect;
    bool valid = true;
  };

  // A "format" that is not text counts as absent; a text must name png, jpg or jpeg.
  static bool isAcceptedFormat(const json& format);
  // The "format" text, else the source path's extension; JPEG when neither names one.
  static int parseFormat(const json& format, const std::string& sourcePath);
  // 0.5 by default; a number or text is an integer percentage, kept within 0.001...1
  // except that 0 stays 0.
  static double parseQuality(const json& quality);
  // 90, 180 or 270 by the integer value of a number or text; 0 otherwise.
  static int parseRotate(const json& rotate);

  // The size rule: w and h are measurements against size; default when neither is usable;
  // with overflow set, a length beyond the overflow size is not usable.
  static CGSize sizeRule(const json& w, const json& h, CGSize size, CGSize defaultSize,
                         CGSize overflowSize, bool overflow);
  static CGSize parseScaleSize(const json& w, const json& h, CGSize imageSize);
  // The clip area in the rotated image; invalid when its origin lies outside. The area may
  // still reach past the image's far edges: cut it with the image's bounds before use.
  static Clip parseClip(const json& clip, CGSize rotatedSize, const ImageClipKeys& keys = {});

  // The integer value of a number or text, as the device reads one (leading digits of a
  // text, a number cut toward zero); 0 for anything else.
  static long integerValue(const json& value);
};
