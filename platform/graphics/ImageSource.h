// Encoded image bytes with what their header tells, read without decoding any pixel.
#pragma once

#include <memory>

#include "platform/graphics/ImageCodec.h"

enum class ImageFormat { JPEG, PNG, GIF, WebP, HEIF };

class ImageSource {
 public:
  // Null when the bytes are not a JPEG, PNG, GIF, WebP or HEIF image with a readable header.
  // Other formats the library knows are refused: pages hand us untrusted files.
  static std::shared_ptr<const ImageSource> open(ImageBytes bytes);

  const ImageBytes& bytes() const { return bytes_; }
  ImageFormat format() const { return format_; }
  // Stored pixels, before the orientation tag is applied.
  int width() const { return width_; }
  int height() const { return height_; }
  long pixelCount() const { return static_cast<long>(width_) * height_; }
  // The EXIF orientation, 1...8 (1 when untagged).
  int exifOrientation() const { return orientation_; }

  // Pixels the decoder produces when asked for at least width x height (stored
  // orientation): formats that shrink while decoding skip most of a large picture.
  long decodedPixelsFor(int width, int height) const;
  // Whether some scaled decode stays within the cap although the full picture does not.
  bool shrinksOnLoad() const;

 private:
  ImageBytes bytes_;
  ImageFormat format_ = ImageFormat::JPEG;
  int width_ = 0;
  int height_ = 0;
  int orientation_ = 1;
};
