#pragma once

#include <cstdint>
#include <string>

#include "host/NXPlugin.h"
#include "host/media/VideoCompressionParameters.h"
#include "host/zip/ZVZipArchive.h"

// Zip archives, image and video compression for pages. Every action takes its callback id
// LAST and answers it exactly once, on the main thread. `compress:` works on the calling
// thread, `decompress:` on the host's background runner, images on a global queue and
// videos inside the host's compression service. Keeps no state between calls.
class NXZip : public NXPlugin {
  OBJC_CLASS(NXZip, NXPlugin);

  // Application settings bounding page input (positive numbers; defaults when absent).
  static constexpr const char* kMaxExtractBytesSetting = "zipMaxExtractBytes";
  static constexpr const char* kMaxExtractEntriesSetting = "zipMaxExtractEntries";
  static constexpr const char* kMaxImagePixelsSetting = "imageMaxPixels";

  // (source path, archive path, cb): status 1 without payload.
  void compress(Ref<NXMethod> method);
  // (archive path, target folder, cb): status 1 with the number 0.
  void decompress(Ref<NXMethod> method);
  // (options, cb): {"tempFilePath", "size"}.
  void compressVideo(Ref<NXMethod> method);
  // (options, cb): {"path", "w", "h", "size"}.
  void compressImage(Ref<NXMethod> method);

  std::string errorMsgWithCode(long code) const override;

  // The bit rate, scale and frame rate that a page's video options ask for.
  static VideoCompressionParameters videoParameters(const Json& options);
  ZVZipLimits zipLimits() const;

 private:
  // `reserved` tells whether the name was invented and reserved for this call.
  std::string videoOutputPath(const Json& options, bool& reserved) const;
  void answerVideo(const std::string& callbackId, const std::string& reservation,
                   const std::optional<nlohmann::ordered_json>& answer) const;
  std::uint64_t setting(const char* key, std::uint64_t fallback) const;
};
