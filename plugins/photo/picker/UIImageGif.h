#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/UIImage.h"

// GIF data as an animated picture for the picker's previews. A long GIF is sampled down to
// about the configuration's `gifPreviewMaxImagesCount` frames (200 when 0): every k-th frame,
// each counting its delay up to three times. Frames are decoded no larger than the screen's
// pixels; a canvas beyond the pixel cap, a single frame or data that is no GIF becomes a
// still picture (null when that cannot be decoded either). Any thread.
class UIImageGif {
 public:
  // Null for no data.
  static Ref<UIImage> sd_tz_animatedGIFWithData(const std::optional<ImageBytes>& data);
  // Seconds of frame `index` given the frames' delays in milliseconds: 0.1 when the frame has
  // none or less than 0.011 s.
  static float sd_frameDurationAtIndex_source(unsigned long index, const std::vector<int>& delays);
  // Every how many frames one is kept, for `frameCount` frames and at most about `maxFrames`.
  static unsigned long frameStep(unsigned long frameCount, unsigned long maxFrames);
};
