// examples/drawing through the built application on a scale-2 device: a native view with a red
// square and a text, captured into a bitmap and saved under its "@2x" name, then a snapshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/ExampleRun.h"
#include "tests/support/ImageFixtures.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(DrawingExampleRunTest, CapturesSavesAtTwiceTheScaleAndSnapshotsTheDrawing) {
  std::string pattern = (fs::temp_directory_path() / "orvo-drawing-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const std::vector<Json> lines = runAppFolder(root, fs::path(ORVO_EXAMPLES_PATH) / "drawing");
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0]["callbackId"], "cap");
  EXPECT_EQ(lines[0]["result"]["message"], 0);
  EXPECT_EQ(lines[1]["callbackId"], "sv");
  const Json& saved = lines[1]["result"]["message"];
  const std::string path = saved.value("path", "");
  EXPECT_TRUE(path.starts_with("file://") && path.ends_with("/shot@2x.png")) << saved.dump();
  EXPECT_TRUE(fs::is_regular_file(path.substr(7)));
  EXPECT_GT(saved.value("w", 0.0), 0);
  EXPECT_GT(saved.value("h", 0.0), 0);
  EXPECT_GT(saved.value("size", 0), 0);

  const fs::path snapshot = root / "sandbox" / "snapshots" / "draw.png";
  ASSERT_TRUE(fs::is_regular_file(snapshot));
  ImageCodec::start();
  VipsImageRef image = ImageCodec::adopt(vips_image_new_from_file(snapshot.c_str(), nullptr));
  ASSERT_NE(image, nullptr);
  // The top-left corner's pixels, read at once (a point at a time takes a minute here).
  VipsImage* corner = nullptr;
  ASSERT_EQ(vips_crop(image.get(), &corner, 0, 0, 200, 400, nullptr), 0);
  VipsImageRef cornerRef = ImageCodec::adopt(corner);
  size_t size = 0;
  auto* bytes = static_cast<unsigned char*>(vips_image_write_to_memory(corner, &size));
  ASSERT_NE(bytes, nullptr);
  const int bands = vips_image_get_bands(corner);
  int red = 0;
  for (size_t at = 0; at + 2 < size; at += bands) {
    red += bytes[at] == 255 && bytes[at + 1] == 0 && bytes[at + 2] == 0;
  }
  g_free(bytes);
  EXPECT_NEAR(red, 100 * 100, 500) << "the 50-point square at scale 2";
  fs::remove_all(root);
}

}  // namespace
