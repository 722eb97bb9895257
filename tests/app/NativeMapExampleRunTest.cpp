// examples/nativemap through the built application: two cluster-joined markers drawn as one "2"
// cluster, a tap on it that zooms in and splits it, and the map module's provider.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/ExampleRun.h"
#include "tests/support/ImageFixtures.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// How many of the map's pixels (the top 300 × 150 points at scale 3) pass `wanted`.
int countMapPixels(const fs::path& snapshot, const std::function<bool(int, int, int)>& wanted) {
  VipsImageRef image = ImageCodec::adopt(vips_image_new_from_file(snapshot.c_str(), nullptr));
  // A count of -1 cannot pass for "no such pixels": an unreadable snapshot fails the check for
  // exactly 0 and the checks for a minimum.
  if (image == nullptr) {
    return -1;
  }
  VipsImage* top = nullptr;
  if (vips_crop(image.get(), &top, 0, 0, 900, 450, nullptr) != 0) {
    return -1;
  }
  VipsImageRef topRef = ImageCodec::adopt(top);
  size_t size = 0;
  auto* bytes = static_cast<unsigned char*>(vips_image_write_to_memory(top, &size));
  const int bands = vips_image_get_bands(top);
  int count = 0;
  // Each step moves one whole pixel, so a fourth band such as alpha is passed over: with 4 bands
  // the reads start at 0, 4, 8. The bound on at + 2 keeps the third byte inside the buffer.
  for (size_t at = 0; at + 2 < size; at += bands) {
    count += wanted(bytes[at], bytes[at + 1], bytes[at + 2]) ? 1 : 0;
  }
  g_free(bytes);
  return count;
}

// Green must lead both other channels by more than 10, which rules out greys and white: (120, 180,
// 110) passes, while (90, 180, 90) fails for its low red.
bool clusterGreen(int r, int g, int b) {
  return g > r + 10 && g > b + 10 && r > 100;
}
bool pinRed(int r, int g, int b) {
  return r > 180 && g < 90 && b < 90;
}

TEST(NativeMapExampleRunTest, ClusterSplitsOnItsTapAndTheModuleAnswers) {
  std::string pattern = (fs::temp_directory_path() / "orvo-nativemap-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const std::vector<Json> lines = runAppFolder(root, fs::path(ORVO_EXAMPLES_PATH) / "nativemap");
  ASSERT_GE(lines.size(), 4U);
  EXPECT_EQ(lines.front()["method"], "addMarkers");
  EXPECT_EQ(lines.front()["result"], (Json{{"type", "success"}, {"code", 0}}));
  EXPECT_EQ(lines.back()["module"], "mapModule");
  EXPECT_EQ(lines.back()["value"], "amap");
  std::vector<std::string> types;
  // The first line is the addMarkers answer and the last the module's, so only the lines between
  // them are region changes.
  for (size_t at = 1; at + 1 < lines.size(); ++at) {
    EXPECT_EQ(lines[at]["event"], "regionchange") << lines[at].dump();
    types.push_back(lines[at]["params"]["detail"].value("type", ""));
  }
  ASSERT_GE(types.size(), 4U) << "the creation's and the tap's changes";
  for (size_t at = 0; at < types.size(); ++at) {
    EXPECT_EQ(types[at], at % 2 == 0 ? "begin" : "end") << at;
  }

  ImageCodec::start();
  const fs::path snapshots = root / "sandbox" / "snapshots";
  // Forty points at scale 3 make a disc 120 pixels wide, about 11,300 pixels in area; the bound of
  // 5000 leaves room for the digit drawn over it.
  EXPECT_GT(countMapPixels(snapshots / "cluster.png", clusterGreen), 5000) << "the 40-point disc";
  EXPECT_EQ(countMapPixels(snapshots / "cluster.png", pinRed), 0);
  EXPECT_LT(countMapPixels(snapshots / "split.png", clusterGreen), 100);
  EXPECT_GT(countMapPixels(snapshots / "split.png", pinRed), 1000) << "two pins";
  fs::remove_all(root);
}

}  // namespace
