/*
 * Turns GIF bytes into an animated picture with libvips. The data is first checked for its format,
 * then opened as one tall image of stacked frames, from which every step-th frame is cut out,
 * shrunk if needed and copied to memory. Other formats, single frames and oversized canvases go to
 * the ordinary still decoding instead. A frame that fails is left out without giving up the rest,
 * and the error is cleared after each failed libvips call.
 */
#include "plugins/photo/picker/UIImageGif.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/ImageSource.h"
#include "platform/graphics/VipsLibrary.h"
#include "platform/uikit/UIScreen.h"
#include "plugins/photo/picker/ZVTZImagePickerConfig.h"

namespace {

constexpr unsigned long kDefaultMaxFrames = 200;
constexpr unsigned long kMaxDurationFactor = 3;
constexpr float kDefaultDelay = 0.1f;
constexpr float kShortestDelay = 0.011f;

struct Frames {
  VipsImageRef all;
  int width = 0;
  int pageHeight = 0;
  unsigned long count = 0;
  std::vector<int> delays;
};

// Every frame, stacked, read lazily: a frame is decoded only when its rows are asked for.
std::optional<Frames> openFrames(const ImageBytes& data) {
  const auto& vips = VipsLibrary::api();
  Frames frames;
  // An "n" of -1 asks the loader for all pages; without it only the first frame would be loaded.
  frames.all = ImageCodec::adopt(
      vips.vips_image_new_from_buffer(data.data(), data.size(), "", "n", -1, nullptr));
  if (!frames.all) {
    ImageCodec::clearError();
    return std::nullopt;
  }
  const int pages = vips.vips_image_get_n_pages(frames.all.get());
  frames.width = vips.vips_image_get_width(frames.all.get());
  frames.pageHeight = vips.vips_image_get_page_height(frames.all.get());
  if (pages <= 0 || frames.width <= 0 || frames.pageHeight <= 0) return std::nullopt;
  frames.count = static_cast<unsigned long>(pages);
  int* delays = nullptr;
  int n = 0;
  // The array belongs to the image, so its values are copied. A GIF without this field is still
  // accepted: the list stays empty and each frame gets the default delay.
  if (vips.vips_image_get_array_int(frames.all.get(), "delay", &delays, &n) == 0 && delays) {
    frames.delays.assign(delays, delays + std::max(n, 0));
  } else {
    ImageCodec::clearError();
  }
  return frames;
}

// One frame, shrunk to fit the screen's pixels when larger; null when it cannot be decoded.
VipsImageRef frameAt(const Frames& frames, unsigned long index, double maxWidth, double maxHeight) {
  const auto& vips = VipsLibrary::api();
  VipsImage* area = nullptr;
  // A frame's top row is its index times the frame height: frame 3 of a GIF 120 high starts at row
  // 360.
  if (vips.vips_extract_area(frames.all.get(), &area, 0,
                             static_cast<int>(index) * frames.pageHeight, frames.width,
                             frames.pageHeight, nullptr) != 0) {
    ImageCodec::clearError();
    return nullptr;
  }
  VipsImageRef frame = ImageCodec::adopt(area);
  // Checked first because the thumbnail call would also enlarge a smaller frame to fill the box.
  if (frames.width > maxWidth || frames.pageHeight > maxHeight) {
    VipsImage* shrunk = nullptr;
    if (vips.vips_thumbnail_image(frame.get(), &shrunk, static_cast<int>(maxWidth), "height",
                                  static_cast<int>(maxHeight), nullptr) != 0) {
      ImageCodec::clearError();
      return nullptr;
    }
    frame = ImageCodec::adopt(shrunk);
  }
  // The steps before this are lazy; the copy is what runs them, so damaged frame data can first
  // show up here as null.
  VipsImageRef pixels = ImageCodec::adopt(vips.vips_image_copy_memory(frame.get()));
  if (!pixels) ImageCodec::clearError();
  return pixels;
}

}  // namespace

unsigned long UIImageGif::frameStep(unsigned long frameCount, unsigned long maxFrames) {
  if (maxFrames == 0) maxFrames = kDefaultMaxFrames;
  // Adding half of maxFrames rounds the quotient to the nearest whole number. With 200, 299 frames
  // give 399 / 200 = 1 and are all kept, while 300 give 500 / 200 = 2 and leave 150. The number
  // kept can thus exceed maxFrames.
  const unsigned long sum = frameCount + maxFrames / 2;
  return sum >= maxFrames ? sum / maxFrames : 1;
}

float UIImageGif::sd_frameDurationAtIndex_source(unsigned long index,
                                                 const std::vector<int>& delays) {
  if (index >= delays.size()) return kDefaultDelay;
  const float seconds = static_cast<float>(delays[index]) / 1000.0f;
  // A delay of 10 ms is 0.01 s, below the limit, and becomes 0.1 s; 20 ms stays 0.02 s.
  return seconds < kShortestDelay ? kDefaultDelay : seconds;
}

Ref<UIImage> UIImageGif::sd_tz_animatedGIFWithData(const std::optional<ImageBytes>& data) {
  if (!data) return nullptr;
  auto source = ImageSource::open(*data);
  if (source == nullptr || source->format() != ImageFormat::GIF) {
    return UIImage::imageWithData(*data);
  }
  std::optional<Frames> frames = openFrames(*data);
  // A canvas beyond the cap is never decoded frame by frame.
  if (!frames || frames->count <= 1 ||
      static_cast<long>(frames->width) * frames->pageHeight > ImageCodec::pixelCap()) {
    return UIImage::imageWithData(*data);
  }
  const long configured = ZVTZImagePickerConfig::sharedInstance()->gifPreviewMaxImagesCount;
  const unsigned long step =
      frameStep(frames->count, configured > 0 ? static_cast<unsigned long>(configured) : 0);
  // A kept frame stands for step frames but counts its delay at most three times, so a long GIF
  // plays faster. With 1000 frames of 0.1 s and the limit of 200, step is 5 and the 200 kept
  // frames last 200 × 0.1 × 3 = 60 s instead of 100.
  const unsigned long factor = std::min(step, kMaxDurationFactor);
  auto screen = UIScreen::mainScreen();
  const double scale = screen->scale();
  const double maxWidth = std::max(1.0, screen->bounds().size.width * scale);
  const double maxHeight = std::max(1.0, screen->bounds().size.height * scale);
  std::vector<Ref<UIImage>> images;
  double duration = 0;
  for (unsigned long i = 0; i < frames->count; i += step) {
    VipsImageRef pixels = frameAt(*frames, i, maxWidth, maxHeight);
    // Skips the delay along with the frame, so the duration covers only frames that were decoded.
    if (!pixels) continue;
    images.push_back(UIImage::imageWithPixels(pixels, scale));
    duration += sd_frameDurationAtIndex_source(i, frames->delays) * static_cast<double>(factor);
  }
  if (duration == 0) duration = static_cast<double>(frames->count) * kDefaultDelay;
  return UIImage::animatedImageWithImages_duration(std::move(images), duration);
}
