// Compressing a 24-megapixel JPEG to 1080 pixels wide at quality 80 along the host's image
// compression path, beside libvips' own thumbnail (in process and its command) and
// ImageMagick's convert (with the `-define jpeg:size=` hint its users pass, so the decoder
// shrinks while decoding), all on the same file in the same run. The four sides take turns in
// every round; each figure is the median of the rounds.
#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/image/ImageOptionRules.h"
#include "host/image/UIImageCompress.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRuns = 7;

ImageBytes readFile(const fs::path& path) {
  ImageBytes bytes(fs::file_size(path));
  std::ifstream(path, std::ios::binary)
      .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The steps image compression takes for width 1080, no rotation, no clip: the file read once,
// the reduced decode made from the same bytes.
bool compressWithHost(const fs::path& source, const fs::path& output) {
  auto image = UIImage::imageWithData(readFile(source));
  if (!image) return false;
  if (UIImageCompress::shouldCompress(image)) {
    image = UIImageCompress::imageScaledToWidth(image, UIImageCompress::kReducedWidth);
  }
  image = UIImageCompress::adjustOrientationUp(image);
  if (!image) return false;
  CGSize outputSize = ImageOptionRules::parseScaleSize(1080, nullptr, image->size());
  image = UIImageCompress::rotationWithAngle_withZoom(image, 0, outputSize);
  auto data = UIImageJPEGRepresentation(image, 0.8);
  if (!data) return false;
  std::ofstream out(output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data->data()), static_cast<long>(data->size()));
  return static_cast<bool>(out);
}

bool compressWithVips(const fs::path& source, const fs::path& output) {
  VipsImage* thumbnail = nullptr;
  if (vips_thumbnail(source.c_str(), &thumbnail, 1080, nullptr) != 0) return false;
  int status = vips_jpegsave(thumbnail, output.c_str(), "Q", 80, nullptr);
  g_object_unref(thumbnail);
  return status == 0;
}

}  // namespace

int main() {
  ImageCodec::start();
  fs::path dir = fs::temp_directory_path() / ("orvo_image_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path source = dir / "source.jpg";
  if (!writeCameraLikeJPEG(kWidth, kHeight, source)) {
    std::fprintf(stderr, "could not make the source picture\n");
    return 1;
  }
  std::string in = source.string();
  std::string out = (dir / "out.jpg").string();
  const std::vector<double> ms = alternatedMedianMs(
      kRuns, {
                 [&] { return compressWithHost(source, dir / "host.jpg"); },
                 [&] { return compressWithVips(source, dir / "vips.jpg"); },
                 [&] { return runQuietly("vips thumbnail " + in + " '" + out + "[Q=80]' 1080"); },
                 [&] {
                   return runQuietly("/usr/bin/convert -define jpeg:size=2160x1440 " + in +
                                     " -resize 1080x -quality 80 " + out);
                 },
             });
  const double host = ms[0];
  const double vips = ms[1];
  std::printf("source: %.1f MB; 24 MP JPEG -> 1080 wide, quality 80, median of %d rounds\n",
              static_cast<double>(fs::file_size(source)) / 1e6, kRuns);
  BenchReport::ratio("image compress 24 MP vs vips_thumbnail", host, vips, "ms", 1.2);
  BenchReport::info("image compress 24 MP vs vips thumbnail command", host, ms[2], "ms");
  BenchReport::ratio("image compress 24 MP vs convert -define jpeg:size", host, ms[3], "ms", 1.0);
  fs::remove_all(dir);
  return host < 0 || vips < 0 ? 1 : 0;
}
