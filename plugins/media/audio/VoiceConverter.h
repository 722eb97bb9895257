// Converts between AMR-NB files and 16-bit PCM WAV files (see AmrWavCodec.h). Slow: call it
// off the main thread. System paths, UTF-8.
#pragma once

#include <string>

#include "platform/objc/NSObject.h"

class VoiceConverter : public NSObject {
  OBJC_CLASS(VoiceConverter, NSObject);

  // Nonzero when at least one frame was written.
  static int amrToWav_wavSavePath(const std::string& amrPath, const std::string& wavPath);
  // The frames written (0 for none).
  static int wavToAmr_amrSavePath(const std::string& wavPath, const std::string& amrPath);
};
