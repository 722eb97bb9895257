#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/objc/NSObject.h"

inline constexpr const char* AVAssetExportPresetHighestQuality =
    "AVAssetExportPresetHighestQuality";
inline constexpr const char* AVAssetExportPreset960x540 = "AVAssetExportPreset960x540";
inline constexpr const char* AVAssetExportPreset640x480 = "AVAssetExportPreset640x480";
inline constexpr const char* AVFileTypeMPEG4 = "public.mpeg-4";

enum AVAssetExportSessionStatus : long {
  AVAssetExportSessionStatusUnknown = 0,
  AVAssetExportSessionStatusWaiting = 1,
  AVAssetExportSessionStatusExporting = 2,
  AVAssetExportSessionStatusCompleted = 3,
  AVAssetExportSessionStatusFailed = 4,
  AVAssetExportSessionStatusCancelled = 5,
};

// Writes an asset (a MediaAsset or an AVComposition) into an MPEG-4 file. The stand-in has one
// rendition of each source, so every preset copies the audio and video streams as they are
// (a remux, nothing re-encoded); optimizing for network use puts the index before the media
// ("faststart"). The file is written beside the output and renamed onto it at the end, so a
// failed export leaves nothing; an empty file already at the output (a name reservation) is
// replaced, anything else there fails the export.
class AVAssetExportSession : public NSObject {
  OBJC_CLASS(AVAssetExportSession, NSObject);

  // Null for anything that is not a MediaAsset or an AVComposition with a file.
  static Ref<AVAssetExportSession> exportSessionWithAsset_presetName(const Ref<NSObject>& asset,
                                                                     const std::string& presetName);

  // A path or a "file://" URL.
  std::string outputURL;
  std::string outputFileType = AVFileTypeMPEG4;
  bool shouldOptimizeForNetworkUse = false;
  const std::string& presetName() const { return presetName_; }
  long status() const { return status_; }
  Ref<NSError> error() const;

  // Runs on a global queue; the handler runs there once, after `status` is final.
  void exportAsynchronouslyWithCompletionHandler(std::function<void()> handler);

 private:
  void run();
  void fail(const std::string& message);

  std::string sourcePath_;
  std::string presetName_;
  std::atomic<long> status_{AVAssetExportSessionStatusUnknown};
  mutable std::mutex errorLock_;
  Ref<NSError> error_;
};
