/*
 * Follows log lines from the plugin to their two destinations: a logger file named by date and the
 * shared chain's kq.log, both in the app's log folder. Calls from a page can reach both files,
 * while host messages reach the chain alone. The chain is a process-wide singleton that keeps its
 * current file name in the user defaults, so both are reset around each test.
 */
#include "plugins/core/NXLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/MVRAppContext.h"
#include "host/MVRCoreAppFrame.h"
#include "platform/foundation/NSUserDefaults.h"
#include "plugins/core/KQLog.h"
#include "tests/harness/TestApp.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NXLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this reset a chain from an earlier test could still point into that test's log
    // folder.
    KQLog::resetSharedInstance();
    NSUserDefaults::standardUserDefaults().removeObjectForKey(kKQLogCurrentFileNameKey);
    logFolder_ = app_.context()->appInfo()->logPath();
  }
  void TearDown() override {
    KQLog::resetSharedInstance();
    NSUserDefaults::standardUserDefaults().removeObjectForKey(kKQLogCurrentFileNameKey);
  }

  // The two readers give an empty string for a missing file as well as an empty one, so tests that
  // care about the difference check fs::exists.
  std::string loggerFile() { return readFile(logFolder_ / MVRLOG::fileNameWithDate()); }
  std::string chain() { return readFile(logFolder_ / "kq.log"); }

  TestApp app_{Json{{"Log", "NXLog"}}};
  fs::path logFolder_;
};

TEST_F(NXLogTest, ALineGoesToTheLoggerAndTheChainByteForByte) {
  app_.call("Log.logLevel", Json{"INFO", "hello"});
  EXPECT_EQ(loggerFile(), "[INFO] : hello\r\n");
  EXPECT_EQ(chain(), "[INFO] : hello\r\n");
  EXPECT_EQ(app_.transcript(), Json::array());
}

TEST_F(NXLogTest, ValuesOtherThanTextAreWrittenAsJSON) {
  app_.call("Log.logLevel", Json{3, Json{{"a", true}}, "extra"});
  // A null level leaves the brackets empty, and the array is written as compact JSON. The third
  // argument of the call before is ignored.
  app_.call("Log.logLevel", Json{nullptr, Json::array({1})});
  EXPECT_EQ(chain(), "[3] : {\"a\":true}\r\n[] : [1]\r\n");
}

TEST_F(NXLogTest, FewerThanTwoArgumentsWriteNothing) {
  app_.call("Log.logLevel", Json{"INFO"});
  app_.call("Log.logLevel", Json::array());
  EXPECT_FALSE(fs::exists(logFolder_ / MVRLOG::fileNameWithDate()));
  EXPECT_FALSE(fs::exists(logFolder_ / "kq.log"));
}

TEST_F(NXLogTest, InvalidInstanceIdErrorsReachOnlyTheLogger) {
  // This message text keeps the line out of the chain; the ERROR level is not what the test is
  // about.
  app_.call("Log.logLevel", Json{"ERROR", "Error: [JS Framework] Using invalid instance id 7"});
  EXPECT_EQ(loggerFile(), "[ERROR] : Error: [JS Framework] Using invalid instance id 7\r\n");
  EXPECT_FALSE(fs::exists(logFolder_ / "kq.log"));
}

TEST_F(NXLogTest, ClearEmptiesTheLoggerFile) {
  app_.call("Log.logLevel", Json{"INFO", "hello"});
  app_.call("Log.clear", Json::array());
  EXPECT_EQ(loggerFile(), "");
  EXPECT_EQ(chain(), "[INFO] : hello\r\n");
}

TEST_F(NXLogTest, HostMessagesGoToTheChainOnly) {
  // The plugin is created by hand here, so it needs its app context set before it can find the log
  // folder.
  auto plugin = objc_new<NXLog>();
  plugin->setAppContext(app_.context());
  plugin->onMessage(Json{{"l", "WARN"}, {"m", "from host"}});
  plugin->onMessage(Json("not a dictionary"));
  app_.runUntilIdle();
  EXPECT_EQ(chain(), "[WARN] : from host\r\n");
  // The logger is still null, which shows that host messages do not create it.
  EXPECT_EQ(plugin->logger(), nullptr);
  EXPECT_FALSE(fs::exists(logFolder_ / MVRLOG::fileNameWithDate()));
}

}  // namespace
