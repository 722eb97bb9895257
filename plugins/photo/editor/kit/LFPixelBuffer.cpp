/*
 * Copies pixels from a decoded vips image into a byte vector and builds a new picture from such a
 * vector. `of` answers an empty buffer on failure, which `image` in turn answers with null.
 */
#include "plugins/photo/editor/kit/LFPixelBuffer.h"

#include "platform/graphics/VipsLibrary.h"

LFPixelBuffer LFPixelBuffer::of(const Ref<UIImage>& image) {
  LFPixelBuffer buffer;
  VipsImageRef pixels = image != nullptr ? image->pixels() : nullptr;
  if (pixels == nullptr) return buffer;
  const VipsLibrary& vips = VipsLibrary::api();
  // One byte per band is assumed by `at` and by the size check below.
  if (vips.vips_image_get_format(pixels.get()) != VIPS_FORMAT_UCHAR) return buffer;
  std::size_t length = 0;
  // vips allocates this block and the caller owns it, so it is freed once the vector has its copy.
  void* memory = vips.vips_image_write_to_memory(pixels.get(), &length);
  if (memory == nullptr) return buffer;
  auto* bytes = static_cast<std::uint8_t*>(memory);
  buffer.width = vips.vips_image_get_width(pixels.get());
  buffer.height = vips.vips_image_get_height(pixels.get());
  buffer.bands = vips.vips_image_get_bands(pixels.get());
  buffer.data.assign(bytes, bytes + length);
  vips.g_free(memory);
  // The rows must be packed without padding for `at` to work: 4 by 2 pixels with 3 bands need
  // exactly 24 bytes.
  if (buffer.data.size() != static_cast<std::size_t>(buffer.width) * buffer.height * buffer.bands) {
    return {};
  }
  return buffer;
}

Ref<UIImage> LFPixelBuffer::image(double scale) const {
  if (empty()) return nullptr;
  const VipsLibrary& vips = VipsLibrary::api();
  // vips takes its own copy, so this buffer may change or go away afterwards.
  VipsImageRef pixels = ImageCodec::adopt(vips.vips_image_new_from_memory_copy(
      data.data(), data.size(), width, height, bands, VIPS_FORMAT_UCHAR));
  if (pixels == nullptr) return nullptr;
  return UIImage::imageWithPixels(pixels, scale);
}
