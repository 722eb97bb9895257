// The host's image format codes, read from the first bytes of encoded data.
#pragma once

#include "platform/graphics/ImageCodec.h"

// GIF is 3: image compression refuses it, since re-encoding would drop its animation.
enum ZVImageFormat : int {
  ZVImageFormatUndefined = 0,
  ZVImageFormatJPEG = 1,
  ZVImageFormatPNG = 2,
  ZVImageFormatGIF = 3,
  ZVImageFormatTIFF = 4,
  ZVImageFormatWebP = 5,
  ZVImageFormatHEIC = 6,
  ZVImageFormatHEIF = 7,
};

ZVImageFormat zv_imageFormat(const ImageBytes& data);
// The format's lower-case name: "jpeg", "png", "gif", "tiff", "webp", "heic", "heif", or
// "undefined".
const char* zv_imageFormatStr(ZVImageFormat format);
