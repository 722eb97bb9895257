/*
 * Serves the pages' requests to pack and unpack archives and to shrink pictures and videos. The
 * actions read their arguments, have page paths turned into system paths, check them and answer
 * the callback id with a result or an error code. Packing finishes inside the call, while the
 * other three hand the work on and capture a strong reference to the plugin, so that it outlives
 * the wait for the answer. Limits on extraction and picture pixels are read from the application
 * settings at each call, so a changed setting counts from the next request.
 */
#include "plugins/core/zip/NXZip.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "host/KJPathUtil.h"
#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVLocalizable.h"
#include "host/image/ImageOptionRules.h"
#include "host/media/ZVVideoInfoModel.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NumberCast.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/MediaAsset.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/core/zip/NXZImageCompressor.h"

OBJC_IMPLEMENT(NXZip) {
  builder.action<&NXZip::compress>("compress:")
      .action<&NXZip::decompress>("decompress:")
      .action<&NXZip::compressVideo>("compressVideo:")
      .action<&NXZip::compressImage>("compressImage:");
}

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kClipErrorText = "The left or top parameter of the clip area is wrong";

// A null method gives an empty string, so the actions treat it like an argument that was left out.
std::string stringArgument(const Ref<NXMethod>& method, std::size_t index) {
  return method ? NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(index)) : "";
}

Json objectArgument(const Ref<NXMethod>& method, std::size_t index) {
  if (!method || !method->getArgumentAtIndex(index).is_object()) return Json::object();
  return method->getArgumentAtIndex(index);
}

// A whole number of zero or more; anything else (negative, not a number) is 0.
unsigned long unsignedOption(const Json& options, const char* key) {
  auto found = options.find(key);
  if (found == options.end()) return 0;
  // The clamp comes before the cast because a negative number would wrap to a huge unsigned one:
  // -3 becomes 0 here, while 30 stays 30.
  return static_cast<unsigned long>(
      std::max(0L, NXPluginParamHelper::getIntValue_defalut(*found, 0)));
}

// "yyyy-MM-dd-HH:mm:ss-SSS" in local time.
std::string timeStamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder keeps just the part below one second, which `strftime` cannot print; it is
  // padded to three digits, so 7 milliseconds end the stamp with "-007".
  auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H:%M:%S", &local);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%s-%03d", text, static_cast<int>(millis));
  return stamp;
}

// The link itself is examined, not its target, so a symbolic link that points nowhere still counts
// as existing and its name as taken.
bool existsAt(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::exists(fs::symlink_status(path, error));
}

}  // namespace

std::string NXZip::errorMsgWithCode(long code) const {
  // Code 9 is the image compressor's answer for an invalid clip; other codes keep the base class's
  // texts.
  if (code == 9) return ZVLocalizable::devLocalizedStringForKey(kClipErrorText);
  return NXPlugin::errorMsgWithCode(code);
}

std::uint64_t NXZip::setting(const char* key, std::uint64_t fallback) const {
  auto context = appContext();
  if (!context) return fallback;
  const Json& value = context->settings().value(key, Json());
  long number = NXPluginParamHelper::getIntValue_defalut(value, 0);
  // Zero and negative numbers end in the fallback, so a setting of 0 or -5 does not lift a limit
  // or turn it into a huge unsigned value, while 500 is used as it is.
  return number > 0 ? static_cast<std::uint64_t>(number) : fallback;
}

ZVZipLimits NXZip::zipLimits() const {
  ZVZipLimits limits;
  limits.maxTotalBytes = setting(kMaxExtractBytesSetting, ZVZipLimits::kDefaultMaxTotalBytes);
  limits.maxEntries = setting(kMaxExtractEntriesSetting, ZVZipLimits::kDefaultMaxEntries);
  return limits;
}

void NXZip::compress(Ref<NXMethod> method) {
  std::string callbackId = stringArgument(method, 2);
  auto context = appContext();
  std::string source =
      KJPathUtil::h5Path2SysPath_basePath_context(stringArgument(method, 0), "", context);
  std::string zipArgument = stringArgument(method, 1);
  // The order of the checks decides the code: a missing source answers -4 even when the archive
  // name is blank too.
  if (!existsAt(source)) return toErrorCallback_withCode(callbackId, -4);
  if (zipArgument.empty()) return toErrorCallback_withCode(callbackId, -1);
  std::string zipPath = KJPathUtil::h5Path2SysPath_basePath_context(zipArgument, "", context);
  if (!KJPathUtil::allowsWritePath_withContext(zipPath, context)) {
    return toErrorCallback_withCode(callbackId, 5);
  }
  // An existing archive is refused, unlike extraction below, which is called with overwriting on.
  if (existsAt(zipPath)) return toErrorCallback_withCode(callbackId, 1);
  KJPathUtil::ensureDirExist(fs::path(zipPath).parent_path().string());
  std::error_code error;
  // A folder is packed by its contents and a single file as a list of one. If the folder test
  // itself fails it yields false, and the source is then tried as a file.
  bool packed = fs::is_directory(source, error)
                    ? ZVZipArchive::createArchiveAtPath_withContentsOfDirectory(zipPath, source)
                    : ZVZipArchive::createArchiveAtPath_withFiles(zipPath, {source});
  if (!packed) return toErrorCallback_withCode(callbackId, 3);
  sendResult(callbackId, MVRPluginResult::resultWithStatus(MVRCommandStatus::OK, Json()));
}

void NXZip::decompress(Ref<NXMethod> method) {
  std::string callbackId = stringArgument(method, 2);
  auto context = appContext();
  std::string zipPath =
      KJPathUtil::h5Path2SysPath_basePath_context(stringArgument(method, 0), "", context);
  std::string target =
      KJPathUtil::h5Path2SysPath_basePath_context(stringArgument(method, 1), "", context);
  if (!KJPathUtil::allowsWritePath_withContext(target, context)) {
    return toErrorCallback_withCode_withMessage(callbackId, 5, errorMsgWithCode(5));
  }
  auto strong = std::static_pointer_cast<NXZip>(self());
  // The limits are read before the hand-over and copied into the block, so the background work
  // does not go back to the settings.
  ZVZipLimits limits = zipLimits();
  MVRCore::runInBackgroud([strong, callbackId, zipPath, target, limits] {
    // The code starts as failure and is cleared by a successful extraction alone, so a refusal by
    // the limits is answered with 4 like a broken archive.
    long code = 4;
    if (ZVZipArchive::extractArchiveAtPath_toDirectory_overwrite(zipPath, target, true, limits)) {
      code = 0;
    }
    MVRCore::runInMainThread([strong, callbackId, code] {
      if (code != 0) return strong->toErrorCallback_withCode(callbackId, code);
      strong->sendResult(callbackId,
                         MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus::OK, 0));
    });
  });
}

// Absent options travel on as an empty quality, a zero bit rate, a zero frame rate and a zero
// scale; `choose` decides what these mean.
VideoCompressionParameters NXZip::videoParameters(const Json& options) {
  std::string quality = NXPluginParamHelper::getStringValueInDict_forKey(options, "quality");
  double resolution =
      NXPluginParamHelper::getFloatValueInDict_forKey_defalut(options, "resolution", 0);
  // A scale beyond float's range becomes infinite, which the encoder's size check refuses.
  return VideoCompressionParameters::choose(quality, unsignedOption(options, "bitrate"),
                                            unsignedOption(options, "fps"),
                                            nx_saturate<float>(resolution));
}

std::string NXZip::videoOutputPath(const Json& options, bool& reserved) const {
  reserved = false;
  auto context = appContext();
  if (!context) return "";
  std::string filename = NXPluginParamHelper::getStringValueInDict_forKey(options, "filename");
  // A name from the page goes through the shared path helper, which also reports whether it had to
  // reserve a file. Without a name, a time-stamped one is reserved in the sandbox's tmp folder.
  if (!filename.empty()) {
    return KJPathUtil::absolutePath_prefix_suffix_allowSameName_context(
        filename, "compress_video_", "mp4", false, context, &reserved);
  }
  std::string folder = context->appInfo()->sandboxPath() + "/tmp";
  KJPathUtil::ensureDirExist(folder);
  // Two calls within one millisecond share the stamp; the reservation tells them apart.
  std::string path =
      KJPathUtil::reserveFileName_ext_inPath("compressVideo_" + timeStamp(), "mp4", folder);
  // An empty path means that no name could be reserved, so there is no file to give back later.
  reserved = !path.empty();
  return path;
}

void NXZip::compressVideo(Ref<NXMethod> method) {
  std::string callbackId = stringArgument(method, 1);
  Json options = objectArgument(method, 0);
  auto context = appContext();
  auto frame = JSFrameContext();
  std::string source = KJPathUtil::h5Path2SysPath_basePath_context(
      NXPluginParamHelper::getStringValueInDict_forKey(options, "src"),
      frame ? frame->baseURL() : "", context);
  if (!existsAt(source)) return toErrorCallback_withCode(callbackId, -4);
  bool reserved = false;
  std::string output = videoOutputPath(options, reserved);
  if (!KJPathUtil::allowsWritePath_withContext(output, context)) {
    return toErrorCallback_withCode(callbackId, 5);
  }
  // This stays empty when the page named the file itself, which keeps `answerVideo` from deleting
  // a page's own file after a failed compression.
  const std::string reservation = reserved ? output : "";
  KJPathUtil::ensureDirExist(fs::path(output).parent_path().string());
  VideoCompressionParameters chosen = videoParameters(options);
  auto asset = MediaAsset::assetWithPath(source);
  // A source that cannot be opened, or one without a video track, goes on with a zero size.
  auto video = asset ? asset->firstTrack(MediaType::video) : nullptr;
  CGSize size = VideoCompressionParameters::scaledSize(video ? video->naturalSize() : CGSizeZero,
                                                       chosen.scale);
  auto strong = std::static_pointer_cast<NXZip>(self());
  ZVVideoInfoModel::
      compressVideoWithVideoUrl_outputPath_withBiteRate_withFrameRate_withVideoWidth_withVideoHeight_compressComplete(
          source, output, chosen.bitRate, chosen.frameRate, size.width, size.height,
          [strong, callbackId, reservation](const std::optional<Json>& answer) {
            strong->answerVideo(callbackId, reservation, answer);
          });
}

void NXZip::answerVideo(const std::string& callbackId, const std::string& reservation,
                        const std::optional<Json>& answer) const {
  // An answer counts as success only if it is an object with a "tempFilePath"; anything else is
  // answered with 3.
  if (!answer || !answer->is_object() || !answer->contains("tempFilePath")) {
    // A reserved name that received no video is given back.
    std::error_code ignored;
    if (!reservation.empty()) fs::remove(reservation, ignored);
    return toErrorCallback_withCode(callbackId, 3);
  }
  const Json& path = (*answer)["tempFilePath"];
  // Both values are checked for their type, so the page receives a string and a number even from
  // an odd answer: a null size becomes 0, and a path that is not a string becomes "".
  const Json& size = answer->value("size", Json());
  toSucessCallback_withJSON(callbackId, {{"tempFilePath", path.is_string() ? path : Json("")},
                                         {"size", size.is_number() ? size : Json(0)}});
}

void NXZip::compressImage(Ref<NXMethod> method) {
  std::string callbackId = stringArgument(method, 1);
  Json options = method ? method->getArgumentAtIndex(0) : Json();
  // An unaccepted format is refused before any work is queued. Options that are not an object skip
  // this test; the parser then leaves both paths empty and the compressor answers -1.
  if (options.is_object() && !ImageOptionRules::isAcceptedFormat(options.value("format", Json()))) {
    return toErrorCallback_withCode(callbackId, -1);
  }
  auto context = appContext();
  auto frame = JSFrameContext();
  std::string baseUrl = frame ? frame->baseURL() : "";
  // The cap belongs to the codec as a whole and not to one request, and it is set before the work
  // is queued so that the decode runs under it.
  ImageCodec::setPixelCap(
      static_cast<long>(setting(kMaxImagePixelsSetting, ImageCodec::kDefaultPixelCap)));
  auto strong = std::static_pointer_cast<NXZip>(self());
  // Parsing can create the reserved output file, so it runs on the queue together with the
  // decoding. The page's base address is read beforehand and copied in.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [strong, callbackId, options = std::move(options), context, baseUrl] {
                   auto parsed = NXZCompressImgOptions::parse_withContext_withBaseUrl(
                       options, context, baseUrl);
                   auto outcome = NXZImageCompressor::run(parsed, context);
                   if (outcome.code != 0)
                     return strong->toErrorCallback_withCode(callbackId, outcome.code);
                   strong->toSucessCallback_withJSON(callbackId, outcome.answer);
                 });
}
