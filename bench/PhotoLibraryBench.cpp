// The photo library's speed: 10,000 EXIF JPEGs in ten folders indexed cold beside exiftool
// (-fast2 -json) and a Pillow header scan reading the same fields (size, orientation, original
// date with its offset, GPS position), then rescanned unchanged; and 1,000 grid thumbnails
// requested as the picker's grid does (aspect fill, fast resize) beside vipsthumbnail making
// the same size from the same files in one process. Peak resident memory is read after
// indexing half the library and the whole, to show it stays flat, and after the thumbnails.
// Every side reads files just written (a warm page cache alike for all).
#include <vips/vips.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchPictures.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHImageManager.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "tests/platform/photos/PhotoFixtures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 10;
constexpr int kPerFolder = 1000;
constexpr int kThumbnails = 1000;
// The grid's cell on a 390-point screen with 4 columns, at scale 2.
constexpr double kThumbnailSide = 181;
// Cells on one screen: 4 columns by 6 rows.
constexpr long kScreenful = 24;

// The picture with an EXIF block of its own right after the start marker.
ImageBytes withExif(const ImageBytes& plain, int index) {
  char date[32];
  std::snprintf(date, sizeof date, "20%02d:%02d:%02d %02d:%02d:%02d", 10 + index % 14,
                1 + index % 12, 1 + index % 28, index % 24, index % 60, (index / 60) % 60);
  const ImageBytes block = photos::exifBlock(
      {date, "+02:00", 48.0 + index % 10 * 0.01, 2.0 + index % 7 * 0.01, 1 + index % 8});
  ImageBytes out(plain.begin(), plain.begin() + 2);
  const std::size_t length = block.size() + 2;
  out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length & 0xFF)});
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), plain.begin() + 2, plain.end());
  return out;
}

void writeLibrary(const fs::path& photosFolder, const ImageBytes& plain, int folders,
                  int perFolder) {
  for (int folder = 0; folder < folders; ++folder) {
    for (int i = 0; i < perFolder; ++i) {
      const int index = folder * perFolder + i;
      photos::write(photosFolder / ("Folder" + std::to_string(folder)) /
                        ("IMG_" + std::to_string(index) + ".JPG"),
                    withExif(plain, index));
    }
  }
}

double secondsOf(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status == 0 ? secondsSince(start) : -1;
}

const char* kPillowScan = R"(
import os, sys
from PIL import Image
count = 0
for root, _, names in os.walk(sys.argv[1]):
    for name in names:
        with Image.open(os.path.join(root, name)) as image:
            image.size
            exif = image.getexif()
            exif.get(274)
            extra = exif.get_ifd(0x8769)
            extra.get(36867), extra.get(36881)
            gps = exif.get_ifd(0x8825)
            gps.get(2), gps.get(4)
            count += 1
print(count)
)";

// Seconds for a cold index of the library under `home`; the library is left open.
double indexOnce(const fs::path& home) {
  PHPhotoLibrary::resetForTesting();
  NSSetHomeDirectory(home.string());
  auto library = PHPhotoLibrary::sharedPhotoLibrary();
  const auto start = std::chrono::steady_clock::now();
  library->rescan();
  library->waitForIndex();
  return secondsSince(start);
}

double rescanOnce() {
  auto library = PHPhotoLibrary::sharedPhotoLibrary();
  const auto start = std::chrono::steady_clock::now();
  library->rescan();
  library->waitForIndex();
  return secondsSince(start);
}

// Seconds until every thumbnail of the first `count` assets has arrived on the main queue,
// asked for a screenful at a time as the grid's cells appear while it scrolls.
double thumbnails(int count, long* delivered) {
  auto result = PHAsset::fetchAssetsWithOptions(nullptr);
  auto options = objc_new<PHImageRequestOptions>();
  options->resizeMode = PHImageRequestOptionsResizeModeFast;
  auto manager = PHImageManager::defaultManager();
  auto arrived = std::make_shared<std::atomic<long>>(0);
  const auto start = std::chrono::steady_clock::now();
  const long total = std::min<long>(count, static_cast<long>(result->count()));
  for (long first = 0; first < total; first += kScreenful) {
    const long last = std::min(total, first + kScreenful);
    for (long i = first; i < last; ++i) {
      auto asset = std::dynamic_pointer_cast<PHAsset>(result->objectAtIndex(i));
      manager->requestImageForAsset_targetSize_contentMode_options_resultHandler(
          asset, {kThumbnailSide, kThumbnailSide}, PHImageContentModeAspectFill, options,
          [arrived](Ref<UIImage> image, nlohmann::ordered_json) {
            if (image != nullptr) ++*arrived;
          });
    }
    NSRunLoop::main().runUntil([&] { return arrived->load() >= last; }, 60);
  }
  *delivered = arrived->load();
  return secondsSince(start);
}

}  // namespace

int main() {
  ImageCodec::start();
  NSRunLoop::main().bindToCurrentThread();
  DevicePermissions::current().setStatus("photos", DevicePermissions::Status::authorized);
  const fs::path root =
      fs::temp_directory_path() / ("orvo_photo_bench_" + std::to_string(::getpid()));
  const fs::path half = root / "half";
  const fs::path whole = root / "whole";
  const fs::path grid = root / "grid";
  const ImageBytes small = cameraPicture(320, 240);
  const ImageBytes large = cameraPicture(1600, 1200);
  if (small.empty() || large.empty()) {
    std::fprintf(stderr, "could not make the pictures\n");
    return 1;
  }
  writeLibrary(half / "device" / "Photos", small, kFolders / 2, kPerFolder);
  writeLibrary(whole / "device" / "Photos", small, kFolders, kPerFolder);
  writeLibrary(grid / "device" / "Photos", large, 1, kThumbnails);
  const fs::path library = whole / "device" / "Photos";

  indexOnce(half);
  const long halfPeak = kilobytes("VmHWM:");
  resetPeakMemory();
  const double ours = indexOnce(whole);
  const double rescan = rescanOnce();
  const long wholePeak = kilobytes("VmHWM:");
  const double exiftool = secondsOf(
      "exiftool -fast2 -json -r -q -ImageSize -Orientation -DateTimeOriginal "
      "-OffsetTimeOriginal -GPSLatitude -GPSLongitude " +
      library.string());
  const std::string script = (root / "scan.py").string();
  std::ofstream(script) << kPillowScan;
  const double pillow = secondsOf("/usr/bin/python3 " + script + " " + library.string());

  indexOnce(grid);
  long done = 0;
  const double ourGrid = thumbnails(kThumbnails, &done);
  const long gridPeak = kilobytes("VmHWM:");
  fs::create_directories(root / "thumbs");
  std::string command = "vipsthumbnail -s 100000x" + std::to_string(int(kThumbnailSide)) + " -o " +
                        (root / "thumbs").string() + "/%s.jpg";
  for (int i = 0; i < kThumbnails; ++i) {
    command +=
        " " +
        (grid / "device" / "Photos" / "Folder0" / ("IMG_" + std::to_string(i) + ".JPG")).string();
  }
  const double vipsthumbnail = secondsOf(command);

  const double files = kFolders * kPerFolder;
  std::printf(
      "library: %d EXIF JPEGs in %d folders, %.0f files/s cold (exiftool %.0f, Pillow "
      "%.0f); %ld of %d thumbnails from 1600 x 1200; peak RSS %ld kB for half the "
      "library, %ld kB for all, %ld kB with the thumbnails\n",
      kFolders * kPerFolder, kFolders, files / ours, files / exiftool, files / pillow, done,
      kThumbnails, halfPeak, wholePeak, gridPeak);
  BenchReport::ratio("photo index 10k JPEGs cold vs Pillow header scan", ours, pillow, "s", 0.5);
  BenchReport::info("photo index 10k JPEGs cold vs exiftool -fast2", ours, exiftool, "s");
  BenchReport::atMost("photo index unchanged rescan of 10k", rescan, "s", 1.0);
  BenchReport::ratio("photo grid 1000 thumbnails vs vipsthumbnail", ourGrid, vipsthumbnail, "s",
                     1.0);
  BenchReport::atMost("photo library peak RSS", std::max(wholePeak, gridPeak) / 1024.0, "MB", 100);
  BenchReport::atMost("photo index peak RSS growth from 5k to 10k files",
                      (wholePeak - halfPeak) / 1024.0, "MB", 10);
  PHPhotoLibrary::resetForTesting();
  fs::remove_all(root);
  return done == kThumbnails && exiftool > 0 && pillow > 0 && vipsthumbnail > 0 ? 0 : 1;
}
