#pragma once

#include <string>
#include <vector>

#include "platform/media/MediaAsset.h"
#include "platform/objc/NSObject.h"

// An arrangement of another asset's tracks, as the library hands out a video recorded at a
// high frame rate. The stand-in arranges every track of one source file at its own timing, so
// the composition plays and exports as that file does; it has no file of its own (exporting it
// renders one).
class AVComposition : public NSObject {
  OBJC_CLASS(AVComposition, NSObject);

  // Null without a source or when the source has no file.
  static Ref<AVComposition> compositionWithAsset(const Ref<MediaAsset>& source);

  const Ref<MediaAsset>& sourceAsset() const { return source_; }
  // Seconds.
  double duration() const { return source_->duration(); }
  const std::vector<Ref<MediaAssetTrack>>& tracks() const { return source_->tracks(); }

 private:
  Ref<MediaAsset> source_;
};
