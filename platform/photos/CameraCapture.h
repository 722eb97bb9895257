// What the simulated camera sees and records. The device's own pictures and videos lie in
// SANDBOX/device/Camera/: the first image file there (by name) is every photo taken, its EXIF
// orientation kept as the image's, else a generated 4032 x 3024 test picture; the first video
// there is copied for every recording, else a clip of the recorded length is generated.
// Recordings land in the capture folder, SANDBOX/tmp/capture/, each with a poster named like
// it with the extension ".largeThumbnail", as the device's camera leaves them. Any thread.
#pragma once

#include <string>

#include "platform/graphics/UIImage.h"

class CameraCapture {
 public:
  static constexpr long kTestPictureWidth = 4032;
  static constexpr long kTestPictureHeight = 3024;

  // Empty without a sandbox.
  static std::string deviceFolder();
  static std::string captureFolder();

  // Null only when no picture can be made at all.
  static Ref<UIImage> takePhoto();
  // A new recording's path, or empty when nothing could be written. A generated clip has
  // `seconds` of pictures at `width` x `height` pixels.
  static std::string recordVideo(double seconds, int width, int height);

 private:
  static std::string firstFile(bool video);
  static Ref<UIImage> testPicture();
  static Ref<UIImage> drawTestPicture();
  static void writePoster(const std::string& video);
};
