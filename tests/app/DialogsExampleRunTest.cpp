// examples/dialogs through the built application, on both dialog generations: an action sheet
// snapshot and its destructive choice, then a date pick answered in the device's time zone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/ExampleRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(DialogsExampleRunTest, SheetAndDatePickAnswerTheSameOnBothGenerations) {
  for (int generation : {3, 2}) {
    SCOPED_TRACE(generation);
    std::string pattern = (fs::temp_directory_path() / "orvo-dialogs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path folder = root / "app";
    fs::copy(fs::path(ORVO_EXAMPLES_PATH) / "dialogs", folder, fs::copy_options::recursive);
    Json manifest = Json::parse(std::ifstream(folder / "manifest.json"));
    manifest["device"]["osGenerationCode"] = generation;
    std::ofstream(folder / "manifest.json") << manifest.dump();

    const std::vector<Json> lines = runAppFolder(root, folder);
    const bool snapshot = fs::is_regular_file(root / "sandbox" / "snapshots" / "sheet.png");
    fs::remove_all(root);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], Json::parse(R"({"frame":"dialogs","callbackId":"as1",
                                       "result":{"status":1,"message":2,"keepCallback":false}})"));
    EXPECT_EQ(lines[1]["result"]["message"], "2020/12/25 09:30:00");
    EXPECT_TRUE(snapshot);
  }
}

}  // namespace
