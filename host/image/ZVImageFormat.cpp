/*
 * Recognises an image format by comparing the leading bytes with known signatures, and names the
 * format codes. Fixed signatures are tried first; the ISO media brand, which needs a closer look,
 * comes last.
 */
#include "host/image/ZVImageFormat.h"

#include <cstring>
#include <string_view>

namespace {

bool startsWith(const ImageBytes& data, size_t offset, std::string_view magic) {
  // The length is checked first, so short or empty data simply fails to match and is never read
  // past its end.
  return data.size() >= offset + magic.size() &&
         std::memcmp(data.data() + offset, magic.data(), magic.size()) == 0;
}

// An ISO media file: the major brand follows "ftyp" at offset 8.
ZVImageFormat formatOfBrand(const ImageBytes& data) {
  if (!startsWith(data, 4, "ftyp") || data.size() < 12) return ZVImageFormatUndefined;
  // Only the major brand in bytes 8 to 11 is read; the compatible brands that may follow it are
  // ignored.
  std::string_view brand(reinterpret_cast<const char*>(data.data()) + 8, 4);
  for (std::string_view heic : {"heic", "heix", "hevc", "hevx"}) {
    if (brand == heic) return ZVImageFormatHEIC;
  }
  for (std::string_view heif : {"mif1", "msf1", "avif", "avis"}) {
    if (brand == heif) return ZVImageFormatHEIF;
  }
  return ZVImageFormatUndefined;
}

}  // namespace

ZVImageFormat zv_imageFormat(const ImageBytes& data) {
  if (startsWith(data, 0, "\xFF\xD8\xFF")) return ZVImageFormatJPEG;
  if (startsWith(data, 0, "\x89PNG\r\n\x1A\n")) return ZVImageFormatPNG;
  if (startsWith(data, 0, "GIF87a") || startsWith(data, 0, "GIF89a")) return ZVImageFormatGIF;
  // The explicit length keeps the zero byte in the signature; a view built from the bare literal
  // would end before it.
  if (startsWith(data, 0, std::string_view("II*\0", 4)) ||
      startsWith(data, 0, std::string_view("MM\0*", 4))) {
    return ZVImageFormatTIFF;
  }
  // RIFF is a container shared with other formats such as WAV, so the type at offset 8 must match
  // too. Bytes 4 to 7 hold a size and are skipped.
  if (startsWith(data, 0, "RIFF") && startsWith(data, 8, "WEBP")) return ZVImageFormatWebP;
  return formatOfBrand(data);
}

const char* zv_imageFormatStr(ZVImageFormat format) {
  static constexpr const char* kNames[] = {"undefined", "jpeg", "png",  "gif",
                                           "tiff",      "webp", "heic", "heif"};
  const int index = static_cast<int>(format);
  // The table follows the enumeration's values; a new format needs a new name here and a higher
  // bound.
  return index >= 0 && index < 8 ? kNames[index] : kNames[0];
}
