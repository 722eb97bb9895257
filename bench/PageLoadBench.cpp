// A window's page load and its blank-page check, each against a tool doing the same work in
// the same run: a 2 MB HTML page over loopback HTTP from `loadURL` to the window's loaded
// state (fetch, charset, text extraction, commit, the posts one a turn) against
// `curl -s -o /dev/null` of the same address; and the pure-white scan of a 1170 x 2532 white
// snapshot against libvips' `min` over the same pixels in memory.
#include <vips/vips.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRAppContext.h"
#include "host/MVRCoreAppFrame.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIImageSnapshot.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {
constexpr int kRounds = 15;
constexpr int kScansPerRound = 20;
constexpr std::size_t kPageBytes = 2 * 1024 * 1024;
constexpr double kLoadLimit = 60;  // seconds

std::string bigPage() {
  std::string html = "<html><head><title>Big</title></head><body>";
  const std::string paragraph =
      "<p>Lorem ipsum dolor sit amet, <b>consectetur</b> adipiscing.</p>\n";
  while (html.size() + paragraph.size() < kPageBytes - 16) html += paragraph;
  return html + "</body></html>";
}

Ref<MVRAppContext> makeContext() {
  return MVRAppContext::make(MVRAppInfo::make("Bench", "", "/tmp/orvo-bench-page-load"),
                             nlohmann::ordered_json::object(), {});
}

// Seconds from the load to the loaded state; a load that does not finish counts as failed.
double loadOnce(const Ref<MVRAppContext>& context, const std::string& url, int round, int& failed) {
  auto frame = context->appWindow()->openFrame("w" + std::to_string(round), "w", "about:blank");
  frame->setKeepsTranscript(false);
  const auto start = std::chrono::steady_clock::now();
  frame->loadURL(url);
  NSRunLoop::main().runUntil([&frame] { return frame->isLoaded(); }, kLoadLimit);
  const double seconds = secondsSince(start);
  if (!frame->isLoaded() || frame->docTitle() != "Big") ++failed;
  context->appWindow()->closeFrame(frame->frameID());
  NSRunLoop::main().runUntilIdle();
  return seconds;
}

void measureLoad() {
  LoopbackHttpServer server;
  server.route("/big.html", LoopbackHttpServer::Response::text(bigPage(), "text/html"));
  const std::string url = server.url("/big.html");
  auto context = makeContext();
  int failed = 0;
  loadOnce(context, url, -1, failed);
  throughCurlCommand(url);
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(loadOnce(context, url, round, failed));
    theirs.push_back(throughCurlCommand(url));
  }
  if (failed > 0) std::fprintf(stderr, "%d loads failed\n", failed);
  BenchReport::ratio("2 MB page load to loaded vs curl", median(ours) * 1000, median(theirs) * 1000,
                     "ms", 1.3);
}

Ref<UIImage> whiteSnapshot() {
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(1170, 2532), true, 1);
  CGContextRef c = UIGraphicsGetCurrentContext();
  CGContextSetFillColorWithColor(c, UIColor::whiteColor());
  CGContextFillRect(c, CGRectMake(0, 0, 1170, 2532));
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

void measureWhiteScan() {
  Ref<UIImage> image = whiteSnapshot();
  CairoSurfaceRef surface = image->cairoSurface();
  const auto& cairo = DrawingLibrary::api();
  cairo.cairo_surface_flush(surface.get());
  unsigned char* data = cairo.cairo_image_surface_get_data(surface.get());
  const int width = cairo.cairo_image_surface_get_width(surface.get());
  const int height = cairo.cairo_image_surface_get_height(surface.get());
  const int stride = cairo.cairo_image_surface_get_stride(surface.get());
  VipsImage* pixels = vips_image_new_from_memory(data, std::size_t(stride) * height, stride / 4,
                                                 height, 4, VIPS_FORMAT_UCHAR);
  int wrong = 0;
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(millis([&] {
      for (int i = 0; i < kScansPerRound; ++i) {
        if (!UIImageSnapshot::checkImageIsPureWhite(image)) ++wrong;
      }
    }));
    theirs.push_back(millis([&] {
      for (int i = 0; i < kScansPerRound; ++i) {
        double least = 0;
        if (vips_min(pixels, &least, nullptr) != 0 || least < 250) ++wrong;
      }
    }));
  }
  g_object_unref(pixels);
  if (wrong > 0 || width != 1170) std::fprintf(stderr, "%d scans answered wrong\n", wrong);
  BenchReport::ratio("pure-white scan 1170x2532 vs vips min", median(ours) / kScansPerRound,
                     median(theirs) / kScansPerRound, "ms", 1.2);
}
}  // namespace

int main(int, char** argv) {
  if (VIPS_INIT(argv[0]) != 0) return 1;
  NSRunLoop::main().bindToCurrentThread();
  measureLoad();
  measureWhiteScan();
  return 0;
}
