/*
 * Turns a page's loosely typed JSON options into typed fields for capture and cropping. Lookups
 * yield a null value for a missing key, and the conversions saturate or fall back to zero or false
 * instead of failing. Crop and size type are parsed by separate protected steps. Parsing keeps an
 * oversized crop, so isCropValidWithMaxSide has to be asked afterwards.
 */
#include "plugins/photo/NXBaseOption.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/MVRMeasure.h"
#include "host/MVRStrings.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXBaseOption) {}

namespace {

constexpr const char* kDefaultSavePath = "_doc/gallery_temp/";
// Lies just under the 64-bit maximum of about 9.223e18, so the casts in saturated stay in range;
// casting a double beyond the range of long is undefined.
constexpr double kLongLimit = 9.2e18;

long saturated(double number) {
  if (!std::isfinite(number)) return 0;
  if (number >= kLongLimit) return static_cast<long>(kLongLimit);
  if (number <= -kLongLimit) return -static_cast<long>(kLongLimit);
  return static_cast<long>(number);
}

// Clamps instead of wrapping: a side of 3000000000 becomes 2147483647 and stays too large, where a
// wrapped value could turn negative and pass as no crop.
int toInt(long value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

const nlohmann::ordered_json& member(const nlohmann::ordered_json& dict, const char* key) {
  // A static null lets a missing key be returned by reference. A found value refers into dict,
  // which must outlive its use.
  static const nlohmann::ordered_json kNull;
  if (!dict.is_object()) return kNull;
  auto found = dict.find(key);
  return found != dict.end() ? *found : kNull;
}

}  // namespace

Ref<NSObject> NXBaseOption::init() {
  NSObject::init();
  savePath.reset();
  rect = CGRect{};
  rectValid = false;
  animation = true;
  return self();
}

// Text is judged by its first character after blanks, one sign and leading zeros: " +007" stops at
// 7 and is true, "0.5" stops at the point and is false, and "no" is false.
bool NXBaseOption::boolValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  std::size_t i = text.find_first_not_of(" \t\n");
  if (i == std::string::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

long NXBaseOption::integerValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) return saturated(value.get<double>());
  if (value.is_number()) return saturated(value.get<double>());
  if (!value.is_string()) return 0;
  return saturated(std::strtod(value.get_ref<const std::string&>().c_str(), nullptr));
}

double NXBaseOption::floatValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return 0;
  const double number = std::strtod(value.get_ref<const std::string&>().c_str(), nullptr);
  return std::isfinite(number) ? number : 0;
}

void NXBaseOption::parse_withStaffRect(const Json& options, CGRect staff) {
  const Json& filename = member(options, g_mvr_string_filename);
  savePath = filename.is_string() && !filename.get_ref<const std::string&>().empty()
                 ? filename.get<std::string>()
                 : std::string(kDefaultSavePath);
  // The save path is set by now, so options that are not an object still get the default folder.
  if (!options.is_object()) return;
  struct Side {
    const char* key;
    double staffLength;
    double value = 0;
  };
  Side sides[] = {{g_mvr_string_left, staff.size.width},
                  {g_mvr_string_top, staff.size.height},
                  {g_mvr_string_width, staff.size.width},
                  {g_mvr_string_height, staff.size.height}};
  for (Side& side : sides) {
    const Json& value = member(options, side.key);
    if (value.is_number()) {
      // Numbers lose their fraction, so 10.7 becomes 10, while text is measured against the
      // matching staff side.
      side.value = static_cast<double>(saturated(value.get<double>()));
    } else if (value.is_string()) {
      double measured = 0;
      if (MVRMeasure::getMeasure_withStaff(value.get<std::string>(), side.staffLength, measured) ==
          0) {
        side.value = measured;
      } else {
        // One unreadable length discards the whole rectangle, even if the other three sides were
        // read.
        rectValid = false;
      }
    }
  }
  const CGRect found{{sides[0].value, sides[1].value}, {sides[2].value, sides[3].value}};
  if (!(found == CGRect{}) && rectValid) rect = found;
}

void NXBaseOption::parseCrop(const Json& options) {
  const Json& cropValue = member(options, "crop");
  if (!cropValue.is_object()) return;
  cropWidth = toInt(integerValue(member(cropValue, "width")));
  cropHeight = toInt(integerValue(member(cropValue, "height")));
  double asked = floatValue(member(cropValue, "quality"));
  // Zero, missing or unreadable quality becomes 80. Other values are truncated and clamped: 150
  // gives 100, and 0.5 gives 1.
  if (asked == 0) asked = 80;
  // A JPEG quality outside 1...100 means nothing to the encoder.
  quality = static_cast<int>(std::clamp(std::trunc(asked), 1.0, 100.0));
  // Reading a const JSON object with [] requires the key to exist, hence the check; a missing key
  // keeps the field's earlier value.
  if (cropValue.contains("resize")) resize = boolValue(cropValue["resize"]);
  if (cropValue.contains("saveToAlbum")) saveToAlbum = boolValue(cropValue["saveToAlbum"]);
  crop = cropValue;
}

void NXBaseOption::parseSizeType(const Json& options) {
  const Json& sizeType = member(options, "sizeType");
  if (!sizeType.is_array()) return;
  bool original = false;
  bool compressed = false;
  for (const Json& entry : sizeType) {
    if (!entry.is_string()) continue;
    original = original || entry == "original";
    compressed = compressed || entry == "compressed";
  }
  if (original && !compressed) compressMode = 1;
  if (compressed && !original) compressMode = 0;
}

bool NXBaseOption::isCropValidWithMaxSide(long maxSide) const {
  if (cropWidth <= 0 || cropHeight <= 0) return true;
  if (cropWidth > maxSide || cropHeight > maxSide) return false;
  // Widened before multiplying: 100000 by 100000 is 10000000000, which does not fit an int.
  return static_cast<long>(cropWidth) * cropHeight <= ImageCodec::pixelCap();
}

long NXBaseOption::cropMaxSideOf(const Json& settings) {
  const Json& value = member(settings, "cropMaxSide");
  // Settings outside 1 to 1000000 fall back to 8192 instead of being clamped; 4096.9 is accepted
  // as 4096.
  if (!value.is_number() || value.get<double>() < 1 || value.get<double>() > 1e6) {
    return kDefaultCropMaxSide;
  }
  return static_cast<long>(value.get<double>());
}
