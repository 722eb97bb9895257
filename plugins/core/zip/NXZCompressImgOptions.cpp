/*
 * Reads the options of an image compression in two stages. Parsing settles the paths, format,
 * quality and rotation at once, but keeps width, height and clip as raw JSON, because their
 * meaning depends on the image's size. Once that size is known, `parseScaleSize` and
 * `parseClipSize` turn them into the output size and the clip rectangle.
 */
#include "plugins/core/zip/NXZCompressImgOptions.h"

#include "host/KJPathUtil.h"
#include "host/image/ImageOptionRules.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXZCompressImgOptions) {
  builder.method<&NXZCompressImgOptions::inputPath>("inputPath")
      .method<&NXZCompressImgOptions::outputPath>("outputPath")
      .method<&NXZCompressImgOptions::isOverwrite>("isOverwrite")
      .method<&NXZCompressImgOptions::outputFormat>("outputFormat")
      .method<&NXZCompressImgOptions::outputQuality>("outputQuality")
      .method<&NXZCompressImgOptions::transform>("transform")
      .method<&NXZCompressImgOptions::outputSize>("outputSize")
      .method<&NXZCompressImgOptions::clipRect>("clipRect")
      .method<&NXZCompressImgOptions::isClipValid>("isClipValid")
      .method<&NXZCompressImgOptions::parseScaleSize>("parseScaleSize:")
      .method<&NXZCompressImgOptions::parseClipSize>("parseClipSize:");
}

namespace {
const nlohmann::ordered_json& member(const nlohmann::ordered_json& options, const char* key) {
  // A static null value, so a missing key can be returned by reference like a present one. A
  // reference to a present value lasts only as long as `options`.
  static const nlohmann::ordered_json absent;
  auto found = options.find(key);
  return found == options.end() ? absent : *found;
}
}  // namespace

Ref<NXZCompressImgOptions> NXZCompressImgOptions::parse_withContext_withBaseUrl(
    const Json& options, const Ref<MVRAppContext>& context, const std::string& baseUrl) {
  auto parsed = objc_new<NXZCompressImgOptions>();
  parsed->parseOptions_withContext_withBaseUrl(options, context, baseUrl);
  return parsed;
}

void NXZCompressImgOptions::parseOptions_withContext_withBaseUrl(const Json& options,
                                                                 const Ref<MVRAppContext>& context,
                                                                 const std::string& baseUrl) {
  if (!options.is_object()) return;
  const Json& src = member(options, "src");
  // Absolute paths go through the same conversion: it keeps them only inside the sandbox.
  if (src.is_string()) {
    inputPath_ =
        KJPathUtil::h5Path2SysPath_basePath_context(src.get<std::string>(), baseUrl, context);
  }
  const Json& overwrite = member(options, "overwrite");
  // Numbers count as true unless zero: 2 overwrites and 0 does not. Other types, the text "true"
  // included, leave the default. This is read before "dst" because the choice of the output path
  // needs it.
  if (overwrite.is_number() || overwrite.is_boolean()) {
    isOverwrite_ = overwrite.is_boolean() ? overwrite.get<bool>() : overwrite.get<double>() != 0;
  }
  // Without a usable input the remaining options keep their defaults, and no output name is
  // requested.
  if (inputPath_.empty()) return;

  // Needs `inputPath_`, which is passed to the format rule together with the "format" option. The
  // result then decides the suffix: "png" for PNG, "jpg" for any other format.
  outputFormat_ = parseFormat(options);
  const char* suffix = outputFormat_ == ImageOptionRules::kFormatPNG ? "png" : "jpg";
  const Json& dst = member(options, "dst");
  if (dst.is_string()) {
    // The last argument lets the path helper report through `isOutputReserved_`; the branch for a
    // generated name has to set that flag itself.
    outputPath_ = KJPathUtil::absolutePath_prefix_suffix_allowSameName_context(
        dst.get<std::string>(), kOutputPrefix, suffix, isOverwrite_, context, &isOutputReserved_);
  } else {
    outputPath_ =
        KJPathUtil::uniqueNameInAppDocHasPrefix_suffix_context(kOutputPrefix, suffix, context);
    isOutputReserved_ = !outputPath_.empty();
  }
  transform_ = ImageOptionRules::parseRotate(member(options, "rotate"));
  outputQuality_ = ImageOptionRules::parseQuality(member(options, "quality"));
  // The default-constructed keys supply the names under which width and height are looked up.
  ImageClipKeys keys;
  width_ = member(options, keys.width.c_str());
  height_ = member(options, keys.height.c_str());
  clip_ = member(options, "clip");
}

int NXZCompressImgOptions::parseFormat(const Json& options) const {
  // Options that are not an object count as having no "format", so the rule gets a null value and
  // the input path.
  return ImageOptionRules::parseFormat(options.is_object() ? member(options, "format") : Json(),
                                       inputPath_);
}

void NXZCompressImgOptions::parseScaleSize(CGSize imageSize) {
  outputSize_ = ImageOptionRules::parseScaleSize(width_, height_, imageSize);
}

// Takes the size after rotation, so the clip is worked out against the turned image and not the
// one on disk. `clipRect_` is to be read together with `isClipValid_`, as both come from the same
// result.
void NXZCompressImgOptions::parseClipSize(CGSize rotatedSize) {
  ImageOptionRules::Clip clip = ImageOptionRules::parseClip(clip_, rotatedSize);
  clipRect_ = clip.rect;
  isClipValid_ = clip.valid;
}

CGSize NXZCompressImgOptions::parseWidth_height_size_defalutSize_overflowSize_overflow(
    const Json& width, const Json& height, CGSize size, CGSize defaultSize, CGSize overflowSize,
    bool overflow) {
  return ImageOptionRules::sizeRule(width, height, size, defaultSize, overflowSize, overflow);
}
