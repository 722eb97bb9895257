// A photo library made in the test: JPEGs carrying the EXIF fields the index reads.
#pragma once

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/ImageFixtures.h"

namespace photos {

// Empty text, a missing coordinate or orientation 0 leaves the matching entry out of the block; a
// position needs both coordinates.
struct Exif {
  std::string original;  // "YYYY:MM:DD HH:MM:SS"
  std::string offset;    // "+02:00"
  std::optional<double> latitude;
  std::optional<double> longitude;
  int orientation = 0;
};

// The size must equal components times the format's width. The data is allocated with malloc
// because libexif frees it along with the entry. Adding the entry takes a reference of its own, so
// the one from creation is dropped here.
inline void addEntry(ExifData* data, ExifIfd ifd, int tag, ExifFormat format,
                     unsigned long components, const void* bytes, unsigned int size) {
  ExifEntry* entry = exif_entry_new();
  entry->tag = static_cast<ExifTag>(tag);
  entry->format = format;
  entry->components = components;
  entry->size = size;
  entry->data = static_cast<unsigned char*>(std::malloc(size));
  std::memcpy(entry->data, bytes, size);
  exif_content_add_entry(data->ifd[ifd], entry);
  exif_entry_unref(entry);
}

// EXIF text counts its closing zero byte, hence the extra 1 in both the component count and the
// size.
inline void addText(ExifData* data, ExifIfd ifd, int tag, const std::string& text) {
  addEntry(data, ifd, tag, EXIF_FORMAT_ASCII, text.size() + 1, text.c_str(),
           static_cast<unsigned int>(text.size() + 1));
}

// Stores degrees, whole minutes and zero seconds, so 48.5 becomes 48, 30, 0 and -2.25 becomes 2,
// 15, 0. The sign is dropped here and carried by the reference letter; fractions of a minute are
// lost.
inline void addDegrees(ExifData* data, int tag, double degrees) {
  unsigned char bytes[24];
  const double value = std::abs(degrees);
  const ExifRational parts[3] = {{static_cast<ExifLong>(value), 1},
                                 {static_cast<ExifLong>((value - static_cast<int>(value)) * 60), 1},
                                 {0, 1}};
  for (int i = 0; i < 3; ++i) {
    exif_set_rational(bytes + 8 * i, exif_data_get_byte_order(data), parts[i]);
  }
  addEntry(data, EXIF_IFD_GPS, tag, EXIF_FORMAT_RATIONAL, 3, bytes, sizeof bytes);
}

// The APP1 segment's payload ("Exif\0\0" and the TIFF block).
inline ImageBytes exifBlock(const Exif& exif) {
  ExifData* data = exif_data_new();
  // Set before any entry is added, because addDegrees encodes its numbers in the order it reads
  // from here.
  exif_data_set_byte_order(data, EXIF_BYTE_ORDER_MOTOROLA);
  if (!exif.original.empty())
    addText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL, exif.original);
  if (!exif.offset.empty()) addText(data, EXIF_IFD_EXIF, 0x9011, exif.offset);
  if (exif.orientation > 0) {
    unsigned char bytes[2];
    exif_set_short(bytes, EXIF_BYTE_ORDER_MOTOROLA, static_cast<ExifShort>(exif.orientation));
    addEntry(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT, 1, bytes, 2);
  }
  if (exif.latitude && exif.longitude) {
    addText(data, EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF, *exif.latitude < 0 ? "S" : "N");
    addDegrees(data, EXIF_TAG_GPS_LATITUDE, *exif.latitude);
    addText(data, EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE_REF, *exif.longitude < 0 ? "W" : "E");
    addDegrees(data, EXIF_TAG_GPS_LONGITUDE, *exif.longitude);
  }
  unsigned char* saved = nullptr;
  unsigned int length = 0;
  exif_data_save_data(data, &saved, &length);
  // Copied first, since the saved buffer belongs to the caller and is freed next.
  ImageBytes block(saved, saved + length);
  std::free(saved);
  exif_data_unref(data);
  return block;
}

// A JPEG of two colour halves with the EXIF block right after its start marker.
inline ImageBytes jpeg(int width, int height, const Exif& exif = {}) {
  ImageBytes plain = fixtures::halvesFile(width, height, ".jpg");
  const ImageBytes block = exifBlock(exif);
  ImageBytes out(plain.begin(), plain.begin() + 2);
  // The segment length includes its own two bytes but not the marker, high byte first: a block of
  // 300 bytes gives 302, written as 0x01 0x2E.
  const std::size_t length = block.size() + 2;
  out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length & 0xFF)});
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), plain.begin() + 2, plain.end());
  return out;
}

// Creates missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of the statement, so the bytes are written out before the function returns.
inline void write(const std::filesystem::path& path, const ImageBytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace photos
