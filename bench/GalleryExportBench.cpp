// The gallery's export of a pick: 20 picked 12-megapixel JPEGs in compressed mode (the size
// rule to 1440 × 1080, JPEG quality 0.5) and 5 HEIF photos in original mode (re-encoded as
// JPEG with their colour profile), through the same pipeline `pick:` starts once the user
// confirms, beside `vipsthumbnail` at the same size and quality, ImageMagick's
// `convert -resize WxH -quality 50`, and `heif-convert` for the HEIF photos, in one run. The
// sides take turns in every round; each figure is the median of the rounds. Also: the peak
// resident growth of an export against two decoded pictures (exports are sequential).
#include <vips/vips.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchPictures.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppInfo.h"
#include "host/MVRCore.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "plugins/photo/NXGalleryExport.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kJpegs = 20;
constexpr int kHeifs = 5;
constexpr int kRuns = 3;
// The size rule's output for 4000 × 3000: the shorter side at 1080.
constexpr const char* kRuledSize = "1440x1080";

// The JPEG and, from the same picture, a HEIF photo with an sRGB profile.
bool writeSource(const fs::path& jpeg, const fs::path& heif) {
  return writeCameraLikePicture(kWidth, kHeight, [&](VipsImage* picture) {
    VipsImage* tagged = nullptr;
    bool ok = vips_jpegsave(picture, jpeg.c_str(), "Q", 90, nullptr) == 0 &&
              vips_icc_transform(picture, &tagged, "srgb", "input_profile", "srgb", nullptr) == 0 &&
              vips_heifsave(tagged, heif.c_str(), "Q", 50, nullptr) == 0;
    if (tagged) g_object_unref(tagged);
    return ok;
  });
}

class Bench {
 public:
  explicit Bench(const fs::path& home) : home_(home) {
    NSRunLoop::main().bindToCurrentThread();
    NSSetHomeDirectory(home.string());
    DevicePermissions::current().setStatus("photos", DevicePermissions::Status::authorized);
    auto info = MVRAppInfo::make("GalleryBench", "", home.string());
    context_ = MVRAppContext::make(info, Json{{"Gallery", "NXGallery"}}, Json::object());
    MVRCore::Instance()->setCurrentApp(context_);
  }
  ~Bench() {
    NSRunLoop::main().runUntilIdle();
    MVRCore::destoryEngine();
    NSSetHomeDirectory("");
  }
  fs::path library() const { return home_ / "device" / "Photos"; }
  fs::path output() const { return fs::path(context_->appInfo()->documentPath()) / "out"; }
  // The library's assets whose names end in `suffix`.
  std::vector<Ref<PHAsset>> assets(const std::string& suffix) {
    auto photoLibrary = PHPhotoLibrary::sharedPhotoLibrary();
    photoLibrary->rescan();
    photoLibrary->waitForIndex();
    std::vector<Ref<PHAsset>> found;
    auto result = PHAsset::fetchAssetsWithOptions(nullptr);
    for (unsigned long i = 0; i < result->count(); ++i) {
      auto asset = std::dynamic_pointer_cast<PHAsset>(result->objectAtIndex(i));
      if (asset != nullptr && asset->valueForKey("filename").ends_with(suffix))
        found.push_back(asset);
    }
    return found;
  }
  // One export as a confirmed pick runs it; true when every asset was written.
  bool exportAll(const std::vector<Ref<PHAsset>>& assets, bool original) {
    std::error_code ignored;
    fs::remove_all(output(), ignored);
    auto option = NXGalleryOption::optionWithJSON_withStaffRect(
        Json{{"multiple", true}, {"filename", "_doc/out/"}}, CGRect{});
    std::size_t written = 0;
    bool done = false;
    auto job = NXGalleryExport::exportWithOption(option, assets, original, context_,
                                                 objc_new<NXGallerySelection>(),
                                                 [&](std::vector<std::string> files) {
                                                   written = files.size();
                                                   done = true;
                                                 });
    job->start();
    NSRunLoop::main().runUntil([&] { return done; }, 600);
    return done && written == assets.size();
  }

 private:
  fs::path home_;
  Ref<MVRAppContext> context_;
};

// Each file of `folder` with `suffix` through `command` (IN and OUT replaced).
bool eachFile(const fs::path& folder, const std::string& suffix, const fs::path& out,
              const std::function<std::string(const std::string&, const std::string&)>& command) {
  std::error_code ignored;
  fs::remove_all(out, ignored);
  fs::create_directories(out);
  int n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.path().string().ends_with(suffix)) continue;
    if (!runQuietly(
            command(entry.path().string(), (out / ("o" + std::to_string(++n) + ".jpg")).string())))
      return false;
  }
  return n > 0;
}

}  // namespace

int main() {
  if (VIPS_INIT("gallery_export_bench") != 0) return 1;
  const fs::path home =
      fs::temp_directory_path() / ("orvo_gallery_bench_" + std::to_string(::getpid()));
  fs::create_directories(home / "device" / "Photos");
  const fs::path jpeg = home / "source.jpg";
  const fs::path heif = home / "source.heic";
  if (!writeSource(jpeg, heif)) {
    std::fprintf(stderr, "could not make the source pictures\n");
    return 1;
  }
  int status = 0;
  {
    Bench bench(home);
    for (int i = 1; i <= kJpegs; ++i)
      fs::copy_file(jpeg, bench.library() / ("IMG_" + std::to_string(1000 + i) + ".JPG"));
    for (int i = 1; i <= kHeifs; ++i)
      fs::copy_file(heif, bench.library() / ("IMG_" + std::to_string(2000 + i) + ".HEIC"));
    const auto jpegs = bench.assets(".JPG");
    const auto heifs = bench.assets(".HEIC");
    const fs::path out = home / "baseline";
    const std::string size = kRuledSize;
    const std::vector<double> ms = alternatedMedianMs(
        kRuns, {
                   [&] { return bench.exportAll(jpegs, false); },
                   [&] {
                     return eachFile(bench.library(), ".JPG", out, [&](auto in, auto to) {
                       return "vipsthumbnail " + in + " -s " + size + " -o '" + to + "[Q=50]'";
                     });
                   },
                   [&] {
                     return eachFile(bench.library(), ".JPG", out, [&](auto in, auto to) {
                       return "/usr/bin/convert " + in + " -resize " + size + " -quality 50 " + to;
                     });
                   },
                   [&] { return bench.exportAll(heifs, true); },
                   [&] {
                     return eachFile(bench.library(), ".HEIC", out, [](auto in, auto to) {
                       return "heif-convert -q 90 " + in + " " + to;
                     });
                   },
               });
    std::printf(
        "%d JPEGs %d x %d compressed to %s at quality 50; %d HEIF originals to JPEG; "
        "median of %d rounds\n",
        kJpegs, kWidth, kHeight, kRuledSize, kHeifs, kRuns);
    BenchReport::ratio("gallery export 20 x 12 MP compressed vs vipsthumbnail", ms[0], ms[1], "ms",
                       1.2);
    BenchReport::ratio("gallery export 20 x 12 MP compressed vs convert", ms[0], ms[2], "ms", 1.0);
    BenchReport::ratio("gallery export 5 HEIF originals vs heif-convert", ms[3], ms[4], "ms", 1.2);
    resetPeakMemory();
    const long before = kilobytes("VmRSS:");
    const bool exported = bench.exportAll(jpegs, false) && bench.exportAll(heifs, true);
    const double grown = static_cast<double>(kilobytes("VmHWM:") - before) / 1024;
    const double twoPictures = 2.0 * kWidth * kHeight * 3 / (1024 * 1024);
    BenchReport::atMost("gallery export peak resident growth (two decoded: " +
                            std::to_string(static_cast<int>(twoPictures)) + " MB)",
                        grown, "MB", twoPictures);
    for (double figure : ms) status |= figure < 0 || !exported ? 1 : 0;
  }
  fs::remove_all(home);
  return status;
}
