#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRAppContext.h"
#include "platform/graphics/CGGeometry.h"

// The options of one image compression, parsed from the page's dictionary.
class NXZCompressImgOptions : public NSObject {
  OBJC_CLASS(NXZCompressImgOptions, NSObject);
  using Json = nlohmann::ordered_json;

  static constexpr const char* kOutputPrefix = "compressImg_";

  // `parse:withContext:withBaseUrl:` as a class method: a new object filled by the instance
  // method of the same selector. `baseUrl` is the calling page's location.
  static Ref<NXZCompressImgOptions> parse_withContext_withBaseUrl(const Json& options,
                                                                  const Ref<MVRAppContext>& context,
                                                                  const std::string& baseUrl);
  // The instance `parse:withContext:withBaseUrl:` (C++ cannot share the class method's name).
  // A non-dictionary leaves everything unset.
  void parseOptions_withContext_withBaseUrl(const Json& options, const Ref<MVRAppContext>& context,
                                            const std::string& baseUrl);

  int parseFormat(const Json& options) const;
  // Sets `outputSize` from the raw width and height against the image's size.
  void parseScaleSize(CGSize imageSize);
  // Sets `clipRect` and `isClipValid` from the raw clip against the rotated image's size.
  void parseClipSize(CGSize rotatedSize);
  static CGSize parseWidth_height_size_defalutSize_overflowSize_overflow(
      const Json& width, const Json& height, CGSize size, CGSize defaultSize, CGSize overflowSize,
      bool overflow);

  const std::string& inputPath() const { return inputPath_; }
  const std::string& outputPath() const { return outputPath_; }
  bool isOverwrite() const { return isOverwrite_; }
  // The output name was invented and reserved for this call (an empty file it owns).
  bool isOutputReserved() const { return isOutputReserved_; }
  // ImageOptionRules::kFormatJPEG (0) or kFormatPNG (1).
  int outputFormat() const { return outputFormat_; }
  double outputQuality() const { return outputQuality_; }
  // Clockwise degrees: 0, 90, 180 or 270.
  int transform() const { return transform_; }
  CGSize outputSize() const { return outputSize_; }
  CGRect clipRect() const { return clipRect_; }
  bool isClipValid() const { return isClipValid_; }

 private:
  std::string inputPath_;
  std::string outputPath_;
  bool isOverwrite_ = false;
  bool isOutputReserved_ = false;
  int outputFormat_ = 0;
  double outputQuality_ = 0.5;
  int transform_ = 0;
  CGSize outputSize_;
  CGRect clipRect_;
  bool isClipValid_ = true;
  Json width_;
  Json height_;
  Json clip_;
};
