#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/app/ExampleRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The answers the run printed, by callback id.
std::map<std::string, std::vector<Json>> answersOf(const std::vector<Json>& lines) {
  std::map<std::string, std::vector<Json>> answers;
  for (const Json& line : lines) {
    if (line.is_object() && line.contains("callbackId")) {
      answers[line["callbackId"].get<std::string>()].push_back(line["result"]);
    }
  }
  return answers;
}

// Runs the camera example as shipped: a photo taken and saved, a refused save, two photos
// picked with one tap over the maximum.
TEST(CameraExampleRunTest, TheIssuesExampleAndAPickRunAsShipped) {
  std::string pattern = (fs::temp_directory_path() / "orvo-camera-run-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  auto answers = answersOf(runAppFolder(root, fs::path(ORVO_EXAMPLES_PATH) / "camera"));
  ASSERT_EQ(answers["c1"].size(), 1u);
  EXPECT_EQ(answers["c1"][0]["message"], "_doc/shot.jpg");
  ASSERT_EQ(answers["s1"].size(), 1u);
  EXPECT_TRUE(answers["s1"][0]["message"]["path"].get<std::string>().ends_with("/doc/shot.jpg"));
  ASSERT_EQ(answers["s2"].size(), 1u);
  EXPECT_EQ(answers["s2"][0]["message"]["code"], -3);
  ASSERT_EQ(answers["max"].size(), 1u);
  EXPECT_EQ(answers["max"][0], Json({{"status", 1}, {"message", 0}, {"keepCallback", true}}));
  ASSERT_EQ(answers["p1"].size(), 1u);
  const Json& picked = answers["p1"][0]["message"];
  EXPECT_EQ(picked["multiple"], true);
  ASSERT_EQ(picked["files"].size(), 2u);
  // The two library photos the first two marks select (they share a date: either order).
  std::set<std::string> names;
  for (const Json& url : picked["files"]) {
    const std::string text = url.get<std::string>();
    names.insert(text.substr(text.rfind("-compressed-") + 12));
  }
  EXPECT_EQ(names, (std::set<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
  fs::remove_all(root);
}

}  // namespace
