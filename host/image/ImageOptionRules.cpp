/*
 * Turns loosely typed option values into numbers that image work can use, falling back to a
 * default where a value is unusable. Quality and rotation go through integerValue(), while lengths
 * go through KJ_Parse_GetMeasurement() and then sizeRule(), which output scaling and clipping
 * share. Nothing is stored between calls, so the order of calls does not matter.
 */
#include "host/image/ImageOptionRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "host/image/KJMeasurement.h"
#include "platform/foundation/ASCIIText.h"

namespace {

// -1 when the name is no output format.
int formatNamed(const std::string& name) {
  std::string lower = ASCIIText::lowercased(name);
  if (lower == "png") return ImageOptionRules::kFormatPNG;
  if (lower == "jpg" || lower == "jpeg") return ImageOptionRules::kFormatJPEG;
  return -1;
}

// Integer values beyond this are read as this, so no cast overflows.
constexpr double kIntegerLimit = 1e15;

// Reads blanks, one optional sign and then digits, stopping at the first other character: " -12px"
// gives -12, and "px" gives 0.
long integerOfText(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  double value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Capped at every digit, so a text of any length can neither reach infinity nor overflow the
    // cast below.
    value = std::min(value * 10 + (text[i] - '0'), kIntegerLimit);
  }
  return static_cast<long>(negative ? -value : value);
}

}  // namespace

long ImageOptionRules::integerValue(const json& value) {
  if (value.is_number()) {
    double number = value.get<double>();
    // NaN would pass through clamp() unchanged, and casting it is undefined; infinities are caught
    // by the clamp.
    if (std::isnan(number)) return 0;
    return static_cast<long>(std::clamp(std::trunc(number), -kIntegerLimit, kIntegerLimit));
  }
  if (value.is_string()) return integerOfText(value.get_ref<const std::string&>());
  return 0;
}

bool ImageOptionRules::isAcceptedFormat(const json& format) {
  return !format.is_string() || formatNamed(format.get_ref<const std::string&>()) >= 0;
}

int ImageOptionRules::parseFormat(const json& format, const std::string& sourcePath) {
  if (format.is_string()) {
    int named = formatNamed(format.get_ref<const std::string&>());
    if (named >= 0) return named;
  }
  std::string extension = std::filesystem::path(sourcePath).extension().string();
  // extension() keeps its leading dot, which the format names lack.
  if (!extension.empty()) extension.erase(0, 1);
  int byExtension = formatNamed(extension);
  return byExtension >= 0 ? byExtension : kFormatJPEG;
}

double ImageOptionRules::parseQuality(const json& quality) {
  if (!quality.is_number() && !quality.is_string()) return 0.5;
  // The text or number is cut to an integer before the division: 80.9 gives 0.8, and 250 gives
  // 2.5, which is then capped at 1.
  double value = static_cast<double>(integerValue(quality)) / 100;
  if (value < 0) return 0.001;
  return std::min(value, 1.0);
}

int ImageOptionRules::parseRotate(const json& rotate) {
  if (!rotate.is_number() && !rotate.is_string()) return 0;
  long degrees = integerValue(rotate);
  return degrees == 90 || degrees == 180 || degrees == 270 ? static_cast<int>(degrees) : 0;
}

// With both sides usable the result may change the proportions; with one, the other follows the
// aspect ratio. For a 1000 by 500 size, a width of "50%" and no height give 500 by 250.
CGSize ImageOptionRules::sizeRule(const json& w, const json& h, CGSize size, CGSize defaultSize,
                                  CGSize overflowSize, bool overflow) {
  double width = 0;
  bool widthValid = KJ_Parse_GetMeasurement(w, &width, size.width) != KJMeasurementInvalid &&
                    (!overflow || width <= overflowSize.width);
  // A parsed zero or negative length still counts as usable and stands for the full side. The
  // width's overflow test has already seen the parsed value, whereas the height is tested after
  // this replacement.
  if (width <= 0) width = size.width;

  double height = 0;
  bool heightParsed = KJ_Parse_GetMeasurement(h, &height, size.height) != KJMeasurementInvalid;
  if (height <= 0) height = size.height;
  bool heightValid = heightParsed && (!overflow || height <= overflowSize.height);

  if (widthValid && heightValid) return {width, height};
  // A proportional side needs a real aspect ratio.
  if (size.width <= 0 || size.height <= 0) return defaultSize;
  if (widthValid) return {width, size.height * width / size.width};
  if (heightValid) return {size.width * height / size.height, height};
  return defaultSize;
}

CGSize ImageOptionRules::parseScaleSize(const json& w, const json& h, CGSize imageSize) {
  return sizeRule(w, h, imageSize, imageSize, imageSize, false);
}

ImageOptionRules::Clip ImageOptionRules::parseClip(const json& clip, CGSize rotatedSize,
                                                   const ImageClipKeys& keys) {
  CGRect whole = CGRectMake(0, 0, rotatedSize.width, rotatedSize.height);
  if (!clip.is_object()) return {whole, true};
  // An absent key yields a JSON null, which the measurement parser rejects, so it is handled like
  // an unusable value.
  auto member = [&clip](const std::string& key) { return clip.value(key, json()); };
  double left = 0;
  double top = 0;
  if (KJ_Parse_GetMeasurement(member(keys.left), &left, rotatedSize.width) < 0) left = 0;
  if (KJ_Parse_GetMeasurement(member(keys.top), &top, rotatedSize.height) < 0) top = 0;
  // An origin exactly on the far edge is refused too, since no pixel would remain; this also
  // refuses an empty image.
  if (left < 0 || left >= rotatedSize.width || top < 0 || top >= rotatedSize.height) {
    return {whole, false};
  }
  CGSize remaining{rotatedSize.width - left, rotatedSize.height - top};
  // Percentages and proportions refer to the whole rotated image, but the limits and the default
  // are what remains past the origin. In a 1000 by 800 image with the origin at 200, 200, a width
  // of 400 alone gives 400 by 320, and no size at all gives 800 by 600.
  CGSize size =
      sizeRule(member(keys.width), member(keys.height), rotatedSize, remaining, remaining, true);
  return {CGRectMake(left, top, size.width, size.height), true};
}
