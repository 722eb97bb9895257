// The editor's crop render on a 24-megapixel JPEG: a 3:2 half of the picture, turned a
// quarter, saved as JPEG 0.8, beside the vips command line (crop, rot, jpegsave) and
// ImageMagick's convert on the same file; then crop mode's full-picture turn (a main-thread
// stall) and the peak resident memory of a render against the decoded picture's size.
// The sides take turns in every round; each figure is the median of the rounds.
#include <vips/vips.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchPictures.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "plugins/photo/editor/kit/LFImageRender.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// The 3:2 crop with half the picture's area.
constexpr int kCropWidth = 4242;
constexpr int kCropHeight = 2828;
constexpr int kRuns = 5;

// What the editor's finish does with the picture it holds: the piece (crop and quarter
// turn), then the opener's JPEG.
bool renderWithEditor(const Ref<UIImage>& picture) {
  auto piece = LFImageRender::piece(picture, {{0, 0}, {kCropWidth, kCropHeight}},
                                    std::numbers::pi / 2, nullptr);
  auto preview = LFImageRender::decodedCopy(piece);
  return preview != nullptr && UIImageJPEGRepresentation(preview, 0.8).has_value();
}

}  // namespace

int main() {
  ImageCodec::start();
  fs::path dir = fs::temp_directory_path() / ("orvo_editor_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path source = dir / "source.jpg";
  if (!writeCameraLikeJPEG(kWidth, kHeight, source)) {
    std::fprintf(stderr, "could not make the source picture\n");
    return 1;
  }
  const std::string in = source.string();
  const std::string out = (dir / "out.jpg").string();
  const std::string crop = std::to_string(kCropWidth) + " " + std::to_string(kCropHeight);
  // The editor holds its picture decoded (as setEditImage: keeps it).
  Ref<UIImage> picture = LFImageRender::decodedCopy(UIImage::imageWithContentsOfFile(in));
  const std::vector<double> ms = alternatedMedianMs(
      kRuns,
      {
          [&] { return renderWithEditor(picture); },
          [&] {
            const std::string a = (dir / "a.v").string();
            const std::string b = (dir / "b.v").string();
            return runQuietly("vips crop " + in + " " + a + " 0 0 " + crop) &&
                   runQuietly("vips rot " + a + " " + b + " d90") &&
                   runQuietly("vips jpegsave " + b + " " + out + " --Q 80");
          },
          [&] {
            return runQuietly("/usr/bin/convert " + in + " -crop " + std::to_string(kCropWidth) +
                              "x" + std::to_string(kCropHeight) + "+0+0 -rotate 90 -quality 80 " +
                              out);
          },
          [&] { return renderWithEditor(UIImage::imageWithContentsOfFile(in)); },
          [&] {
            auto turned =
                LFImageRender::decodedCopy(LFImageRender::turned(picture, std::numbers::pi / 2));
            return turned != nullptr && turned->pixelWidth() == kHeight;
          },
      });
  // Peak memory of one render against the decoded picture the editor already holds.
  const double decodedMB = kWidth * kHeight * 3 / 1e6;
  resetPeakMemory();
  const long before = kilobytes("VmRSS:");
  renderWithEditor(picture);
  const double peakMB = (kilobytes("VmHWM:") - before) / 1e3;
  std::printf("source: %.1f MB; 24 MP JPEG, 3:2 half crop, quarter turn, JPEG 0.8; median of %d\n",
              static_cast<double>(fs::file_size(source)) / 1e6, kRuns);
  BenchReport::ratio("editor crop render 24 MP vs vips crop/rot/jpegsave", ms[0], ms[1], "ms", 1.3);
  BenchReport::ratio("editor crop render 24 MP vs convert -crop -rotate", ms[0], ms[2], "ms", 1.0);
  // The editor's side starts from the picture it holds decoded; this row decodes the file too.
  BenchReport::info("editor crop render 24 MP from the file vs vips crop/rot/jpegsave", ms[3],
                    ms[1], "ms");
  BenchReport::atMost("editor crop-mode full-picture turn 24 MP", ms[4], "ms", 250);
  BenchReport::atMost("editor crop render peak memory over the held picture (decoded pictures)",
                      peakMB / decodedMB, "x", 2.5);
  fs::remove_all(dir);
  return ms[0] < 0 ? 1 : 0;
}
