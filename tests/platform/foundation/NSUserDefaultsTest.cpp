/*
 * Exercises a key-value store that keeps its contents in a property list file. The file tests
 * point an object at a path, change it, then look at the result through a second object or through
 * PropertyList directly, so a value that lived only in memory would be noticed. The typed readers
 * are checked from a table on an object that is given no path. The fixture supplies the path and
 * clears its folder before and after a test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"

namespace {

using Json = nlohmann::ordered_json;

class NSUserDefaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ =
        std::filesystem::temp_directory_path() / ("orvo-defaults-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    // The folders are not created here, so the first write has to create them.
    path_ = (folder_ / "Preferences" / "app.plist").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  std::string path_;
};

TEST_F(NSUserDefaultsTest, ChangesAreOnDiskAtOnceAndLoadBack) {
  NSUserDefaults writer;
  writer.setStoragePath(path_);
  writer.setObject("Ada", "name");
  writer.setObject(3, "launches");
  writer.setObject({{"theme", "dark"}, {"sizes", {1, 2}}}, "ui");
  writer.setObject("gone", "temporary");
  writer.removeObjectForKey("temporary");

  // No synchronize call came before this, so the reader finds the values only if setObject and
  // removeObjectForKey wrote the file themselves.
  NSUserDefaults reader;
  reader.setStoragePath(path_);
  EXPECT_EQ(reader.stringForKey("name"), "Ada");
  EXPECT_EQ(reader.integerForKey("launches"), 3);
  EXPECT_EQ(reader.objectForKey("ui"), (Json{{"theme", "dark"}, {"sizes", {1, 2}}}));
  EXPECT_TRUE(reader.objectForKey("temporary").is_null());
  EXPECT_EQ(
      *PropertyList::readFile(path_),
      (Json{{"name", "Ada"}, {"launches", 3}, {"ui", {{"theme", "dark"}, {"sizes", {1, 2}}}}}));
}

TEST_F(NSUserDefaultsTest, NullRemovesAndRegisteredDefaultsStayOutOfTheFile) {
  NSUserDefaults defaults;
  defaults.setStoragePath(path_);
  defaults.registerDefaults({{"volume", 0.5}, {"name", "fallback"}});
  defaults.setObject("set", "name");
  EXPECT_EQ(defaults.stringForKey("name"), "set");
  // Removing the stored "set" uncovers the registered "fallback"; the registered value itself was
  // never replaced.
  defaults.setObject(nullptr, "name");
  EXPECT_EQ(defaults.stringForKey("name"), "fallback");
  EXPECT_EQ(defaults.doubleForKey("volume"), 0.5);
  EXPECT_TRUE(defaults.synchronize());
  // The file holds an empty dictionary although "volume" still reads 0.5, because registered
  // values are a lookup fallback and are not saved.
  EXPECT_EQ(*PropertyList::readFile(path_), Json::object());
}

TEST_F(NSUserDefaultsTest, AMissingOrBrokenFileStartsEmpty) {
  std::filesystem::create_directories(folder_ / "Preferences");
  for (const char* content :
       {"", "garbage", "<plist><array><integer>1</integer></array></plist>"}) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the path is set. The last content is a well-formed list whose root is an array, which cannot
    // hold keys.
    std::ofstream(path_) << content;
    NSUserDefaults defaults;
    defaults.setStoragePath(path_);
    EXPECT_TRUE(defaults.objectForKey("anything").is_null()) << content;
  }
}

struct ReadCase {
  Json stored;
  std::string asString;
  long long asInteger;
  bool asBool;
  double asDouble;
};

class NSUserDefaultsReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(NSUserDefaultsReadTest, TypedReadersTreatOtherTypesAsAbsent) {
  const ReadCase& c = GetParam();
  NSUserDefaults defaults;
  defaults.setObject(c.stored, "key");
  EXPECT_EQ(defaults.stringForKey("key"), c.asString);
  EXPECT_EQ(defaults.integerForKey("key"), c.asInteger);
  EXPECT_EQ(defaults.boolForKey("key"), c.asBool);
  EXPECT_EQ(defaults.doubleForKey("key"), c.asDouble);
}

// The string "42" is not converted to a number, nor 42 to a string. Numbers and booleans do
// convert among themselves: -2.75 truncates towards zero to -2, true reads as 1, and 1e300 is held
// at LLONG_MAX.
INSTANTIATE_TEST_SUITE_P(
    Values, NSUserDefaultsReadTest,
    testing::Values(ReadCase{"42", "42", 0, false, 0}, ReadCase{42, "", 42, true, 42},
                    ReadCase{-2.75, "", -2, true, -2.75}, ReadCase{true, "", 1, true, 1},
                    ReadCase{0, "", 0, false, 0}, ReadCase{1e300, "", LLONG_MAX, true, 1e300},
                    ReadCase{Json::array({1}), "", 0, false, 0},
                    ReadCase{Json::object({{"a", 1}}), "", 0, false, 0},
                    ReadCase{nullptr, "", 0, false, 0}));

}  // namespace
