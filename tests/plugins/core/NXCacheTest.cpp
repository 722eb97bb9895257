/*
 * Checks measuring and clearing of the Library/Caches folder through the plugin's two asynchronous
 * calls. The fixture points the process-wide home directory at the app's sandbox, builds a file
 * tree of known size there and compares the answers with that total. Clearing also covers the
 * shared URL cache and cookie store, which outlive a single test, so the home directory and URL
 * cache are put back in TearDown.
 */
#include "plugins/core/NXCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSURLCache.h"
#include "tests/harness/TestApp.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

Json success(const Json& payload) {
  return Json{{"status", 1}, {"message", payload}, {"keepCallback", false}};
}

// Missing parent folders are created first, because an ofstream does not create them and would
// fail without an error.
void writeFile(const fs::path& path, std::size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

class NXCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NSSetHomeDirectory(app_.sandbox().string());
    caches_ = app_.sandbox() / "Library" / "Caches";
  }
  void TearDown() override {
    NSSetHomeDirectory("");
    NSURLCache::sharedURLCache()->removeAllCachedResponses();
  }

  // Files of 10, 200 and 3000 bytes, a nested empty folder and, when asked, a sparse file
  // of 5 GiB that takes no disk blocks.
  std::int64_t makeTree(bool withHugeFile) {
    writeFile(caches_ / "a.bin", 10);
    writeFile(caches_ / "web" / "b.bin", 200);
    writeFile(caches_ / "web" / "deep" / "c.bin", 3000);
    fs::create_directories(caches_ / "empty" / "folder");
    // 10 + 200 + 3000 bytes; the empty folders must add nothing to the sum.
    std::int64_t total = 3210;
    if (withHugeFile) {
      // 5 GiB is 5368709120 bytes, above the 32-bit limit of 4294967296, so a size kept in 32 bits
      // anywhere on the way would give a wrong answer.
      constexpr std::int64_t kHuge = 5LL << 30;
      writeFile(caches_ / "huge.bin", 0);
      fs::resize_file(caches_ / "huge.bin", kHuge);
      total += kHuge;
    }
    return total;
  }

  TestApp app_{Json{{"Cache", "NXCache"}}};
  fs::path caches_;
};

TEST_F(NXCacheTest, CalculateAnswersTheFullSizeOfTheTree) {
  std::int64_t total = makeTree(true);
  app_.call("Cache.calculate", Json{"size"});
  EXPECT_EQ(app_.results("size"), Json::array({success(total)}));
  EXPECT_GT(total, std::int64_t{1} << 32);
}

TEST_F(NXCacheTest, ClearEmptiesTheFolderTheURLCacheAndEveryCookie) {
  makeTree(true);
  NSURLCache::sharedURLCache()->storeCachedResponse("https://example.com/a", "body");
  auto cookies = NSHTTPCookieStorage::sharedHTTPCookieStorage();
  // A session cookie, a persistent one and one of another host, so clearing by host or by lifetime
  // alone would leave something behind.
  cookies->setCookiesFromHeaders({"page=1; Path=/"}, "https://app.example.net/main.html");
  cookies->setCookiesFromHeaders({"sid=2; Max-Age=3600"}, "https://example.com/");
  cookies->setCookiesFromHeaders({"other=3"}, "https://other.example.org/x");
  ASSERT_EQ(cookies->cookies().size(), 3u);
  app_.call("Cache.clear", Json{"clear"});
  EXPECT_TRUE(cookies->cookies().empty());
  EXPECT_EQ(app_.results("clear"), Json::array({success("sucess")}));
  // The folder itself has to survive; its contents go.
  EXPECT_TRUE(fs::is_directory(caches_));
  EXPECT_TRUE(fs::is_empty(caches_));
  EXPECT_EQ(NSURLCache::sharedURLCache()->currentMemoryUsage(), 0u);
  EXPECT_FALSE(NSURLCache::sharedURLCache()->cachedResponseForURL("https://example.com/a"));

  app_.call("Cache.calculate", Json{"size"});
  EXPECT_EQ(app_.results("size"), Json::array({success(0)}));
}

TEST_F(NXCacheTest, ClearMakesAMissingFolder) {
  ASSERT_FALSE(fs::exists(caches_));
  app_.call("Cache.clear", Json{"clear"});
  EXPECT_EQ(app_.results("clear"), Json::array({success("sucess")}));
  EXPECT_TRUE(fs::is_directory(caches_));
}

TEST_F(NXCacheTest, WithoutAHomeNothingIsMeasuredOrRemoved) {
  makeTree(false);
  // With an empty home there is no folder to work on. Both calls still answer, with size 0 and the
  // usual success, and the files stay where they were.
  NSSetHomeDirectory("");
  app_.call("Cache.calculate", Json{"size"});
  app_.call("Cache.clear", Json{"clear"});
  EXPECT_EQ(app_.results("size"), Json::array({success(0)}));
  EXPECT_EQ(app_.results("clear"), Json::array({success("sucess")}));
  EXPECT_TRUE(fs::exists(caches_ / "a.bin"));
}

TEST_F(NXCacheTest, ACallbackIdOfAnotherTypeGetsNoAnswer) {
  makeTree(false);
  // Neither a number nor a missing first argument can serve as a callback id, so the transcript
  // stays empty.
  app_.call("Cache.calculate", Json{42});
  app_.call("Cache.clear", Json::array());
  EXPECT_EQ(app_.transcript(), Json::array());
}

}  // namespace
