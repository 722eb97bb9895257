// A picture as the device's UIKit has it: size in points, scale, orientation, and the
// pixels behind it, decoded only when something needs them (see ImagePipeline).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CairoPixels.h"
#include "platform/graphics/ImagePipeline.h"
#include "platform/objc/NSObject.h"

// The device's values.
enum UIImageOrientation : long {
  UIImageOrientationUp,
  UIImageOrientationDown,
  UIImageOrientationLeft,
  UIImageOrientationRight,
  UIImageOrientationUpMirrored,
  UIImageOrientationDownMirrored,
  UIImageOrientationLeftMirrored,
  UIImageOrientationRightMirrored,
};
OBJC_PLAIN_TYPE(UIImageOrientation, "q");

class UIImage : public NSObject {
  OBJC_CLASS(UIImage, NSObject);

  // Null when the bytes are no JPEG, PNG, GIF, WebP or HEIF image, or when the picture
  // exceeds the pixel cap and its format cannot be decoded smaller.
  static Ref<UIImage> imageWithData(ImageBytes data);
  static Ref<UIImage> imageWithContentsOfFile(const std::string& path);
  // Decoded pixels (scale in pixels per point).
  static Ref<UIImage> imageWithPixels(VipsImageRef pixels, double scale = 1);
  // A finished drawing, kept as drawn: its pixels (RGB when `opaque`, RGBA otherwise) are
  // made only when something asks for them, and it draws from the surface itself. Nothing
  // may draw into the surface afterwards. Null without a surface.
  static Ref<UIImage> imageWithDrawing(CairoSurfaceRef surface, bool opaque, double scale = 1);

  // An animated picture: the frames in order, shown over `duration` seconds; it draws and
  // measures as its first frame. Null without frames.
  static Ref<UIImage> animatedImageWithImages_duration(std::vector<Ref<UIImage>> images,
                                                       double duration);
  // The frames of an animated picture; empty for a still one.
  const std::vector<Ref<UIImage>>& images() const { return images_; }
  double duration() const { return duration_; }

  CGSize size() const;
  double scale() const { return scale_; }
  UIImageOrientation imageOrientation() const;
  // Pixels as displayed, the orientation applied.
  long pixelWidth() const;
  long pixelHeight() const;

  // Each answers a new image (or this one when nothing changes) that is upright, or null.
  Ref<UIImage> imageByOrientingUp();
  // Null unless both are positive and their product is within the pixel cap.
  Ref<UIImage> imageByScalingToPixelSize(long width, long height);
  Ref<UIImage> imageByRotatingQuarterTurns(int clockwiseTurns);
  // The rectangle in points is first cut to the image's bounds; null when nothing is left.
  Ref<UIImage> imageByCroppingToRect(CGRect rect);

  // The upright pixels in memory, decoded once; null when they cannot be decoded.
  VipsImageRef pixels();

  std::optional<ImageBytes> JPEGRepresentation(double quality);
  std::optional<ImageBytes> PNGRepresentation();

  // Upright, stretched to `rect` of the current context; nothing without one.
  void drawInRect(CGRect rect);
  void drawAtPoint(CGPoint point);
  // The same in a given context, its alpha applied; a null context draws nothing.
  void drawInContext(CGContextRef context, CGRect rect);
  // The upright pixels as a Cairo surface, made once; null when they cannot be decoded.
  CairoSurfaceRef cairoSurface();

 private:
  static Ref<UIImage> make(ImagePipeline pipeline, double scale);
  ImagePipeline upright() const;

  ImagePipeline pipeline_;
  double scale_ = 1;
  std::vector<Ref<UIImage>> images_;
  double duration_ = 0;
  std::mutex renderLock_;
  VipsImageRef rendered_;
  CairoSurfaceRef surface_;
};

std::optional<ImageBytes> UIImageJPEGRepresentation(const Ref<UIImage>& image, double quality);
std::optional<ImageBytes> UIImagePNGRepresentation(const Ref<UIImage>& image);
