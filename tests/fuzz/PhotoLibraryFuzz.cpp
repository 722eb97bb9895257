// Untrusted library files and page options: bytes as a library picture (header, EXIF date
// and position), as GIF frames, as the user's marks file, and as the options of a pick or a
// capture, under a small pixel cap.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/foundation/JSONReader.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/PHAssetFlags.h"
#include "platform/photos/PHMediaProbe.h"
#include "plugins/photo/NXCameraOption.h"
#include "plugins/photo/NXGalleryOption.h"
#include "plugins/photo/picker/UIImageGif.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {
constexpr long kPixelCap = 4'000'000;
// Set once by LLVMFuzzerInitialize and shared by all inputs of the process, so every input reuses
// the same folder and the same file name.
std::string folder;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ImageCodec::start();
  ImageCodec::setPixelCap(kPixelCap);
  // mkdtemp replaces the six X characters in place, so the template must be a writable string, and
  // the path to keep is the one it holds after the call.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "orvo-fuzz-photos-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fuzzFail("no temporary folder");
  folder = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ImageBytes bytes(data, data + size);
  const std::string file = folder + "/IMG_0001.JPG";
  // Truncating keeps a shorter input from inheriting the tail of a longer one. The stream is a
  // temporary, so it is flushed and closed at the end of this statement, before the probe opens
  // the file.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  PHAssetRecord record;
  record.path = record.filename = "IMG_0001.JPG";
  record.fileSize = static_cast<std::int64_t>(size);
  // A refused file is a valid outcome. Only a file the probe accepts must have both sides above
  // zero.
  if (PHMediaProbe::probe(file, 0, record) && (record.pixelWidth <= 0 || record.pixelHeight <= 0)) {
    fuzzFail("an indexed picture without a size");
  }
  UIImageGif::sd_tz_animatedGIFWithData(bytes);

  const std::string text(reinterpret_cast<const char*>(data), size);
  // Applied after the probe, so the marks land on a record the probe may already have filled from
  // the same bytes.
  PHAssetFlags::fromJSON(text).apply(record);
  PHMediaProbe::exifDate(text, text);
  PHMediaProbe::isoDate(text);
  PHMediaProbe::iso6709(text);
  const auto options = JSONReader::parse(text);
  auto gallery = NXGalleryOption::optionWithJSON_withStaffRect(options, CGRect{{0, 0}, {320, 480}});
  gallery->isCropValidWithMaxSide(8192);
  // Zero is let through as well as 1 to 100, so -1 and 101 fail the run while 0 does not.
  if (gallery->quality != 0 && (gallery->quality < 1 || gallery->quality > 100)) {
    fuzzFail("a JPEG quality outside 1...100");
  }
  NXCameraOption::optionWithJSON(options)->isCropValidWithMaxSide(8192);
  return 0;
}
