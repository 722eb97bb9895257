#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/objc/NSObject.h"

// What the gallery and the camera share of a page's options. Values of the wrong type count
// as absent; crop quality is kept within 1...100.
class NXBaseOption : public NSObject {
  OBJC_CLASS(NXBaseOption, NSObject);
  using Json = nlohmann::ordered_json;

  // A crop side above this many pixels makes the crop invalid (the "cropMaxSide" setting).
  static constexpr long kDefaultCropMaxSide = 8192;

  Ref<NSObject> init() override;

  // The base keys: the save path (default "_doc/gallery_temp/") and the anchor rectangle,
  // stored only when `rectValid` is already set. `staff` measures text lengths.
  virtual void parse_withStaffRect(const Json& options, CGRect staff);

  // Whether the crop asked for can be made: both sides within `maxSide` pixels and the area
  // within the decoder's pixel cap. No crop is always valid.
  bool isCropValidWithMaxSide(long maxSide) const;
  // The "cropMaxSide" setting of the application's settings object.
  static long cropMaxSideOf(const Json& settings);

  std::optional<std::string> savePath;
  CGRect rect{};
  bool rectValid = false;
  std::string callbackId;
  bool animation = true;
  int cropWidth = 0;
  int cropHeight = 0;
  int quality = 0;
  bool resize = false;
  bool saveToAlbum = false;
  Json crop;
  bool videoCompress = false;
  long compressMode = 0;

 protected:
  // The "crop" dictionary's keys (shared by the gallery's and the camera's parse).
  void parseCrop(const Json& options);
  // "sizeType": ["original"] gives 1, ["compressed"] 0, both or neither leave the mode.
  void parseSizeType(const Json& options);

 public:
  // The device's boolValue, integerValue and floatValue of a number or text; others read as
  // NO and 0.
  static bool boolValue(const Json& value);
  static long integerValue(const Json& value);
  static double floatValue(const Json& value);
};
