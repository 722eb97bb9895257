/*
 * Checks a log that spreads its lines over a chain of files, kq.log, kq0.log, kq1.log and so on,
 * where a full file ends with a link record naming the next. Logged lines are queued and reach the
 * disk when the app's loop runs, so tests log first, drain the loop and then compare whole files
 * byte for byte. The current file's name lives in the user defaults and the log object is shared,
 * so the fixture clears both around each test. Resigning active links the current file back to
 * kq.log, where writing then starts over.
 */
#include "plugins/core/KQLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "tests/harness/TestApp.h"

namespace fs = std::filesystem;

namespace {

// The byte 0xFF never occurs in valid UTF-8, so this mark cannot be part of a properly encoded
// line.
const std::string kMark = "\xFF\xFF\xFF\xFF";

std::string link(const std::string& next) {
  return kMark + next + kMark;
}

std::string readFile(const fs::path& path) {
  // Binary mode keeps "\r\n" and the marks as they are on disk. A file that does not exist reads
  // as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A line of exactly `size` bytes (at least 3), told apart by its first letter.
std::string line(std::size_t size, char tag) {
  // One letter, the dots and two bytes of line end: size 100 gives 1 + 97 + 2. A size below 3
  // would wrap around in the subtraction.
  return std::string(1, tag) + std::string(size - 3, '.') + "\r\n";
}

// Joins lines[from] up to but not including lines[to]; equal bounds give an empty string.
std::string concat(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
  std::string bytes;
  for (std::size_t i = from; i < to; ++i) bytes += lines[i];
  return bytes;
}

std::string currentFileName() {
  return NSUserDefaults::standardUserDefaults().stringForKey(kKQLogCurrentFileNameKey);
}

class KQLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset must come before the instance is made, because an existing one would keep its
    // earlier folder.
    KQLog::resetSharedInstance();
    NSUserDefaults::standardUserDefaults().removeObjectForKey(kKQLogCurrentFileNameKey);
    folder_ = app_.sandbox() / "chain";
    fs::create_directories(folder_);
    log_ = KQLog::sharedInstanceWithPath(folder_.string());
  }
  void TearDown() override {
    // The test's own reference goes first, so that the reset is not left with an instance still
    // held here.
    log_ = nullptr;
    KQLog::resetSharedInstance();
    NSUserDefaults::standardUserDefaults().removeObjectForKey(kKQLogCurrentFileNameKey);
  }

  void logAll(const std::vector<std::string>& lines) {
    for (const auto& text : lines) log_->logToKQDebugConsole(text);
    // Nothing can be expected on disk before the queue has been drained.
    app_.runUntilIdle();
  }
  // Only posts the notification; the caller still has to run the loop to see its effect.
  void resign() {
    NSNotificationCenter::defaultCenter().postNotificationName(
        UIApplicationWillResignActiveNotification);
  }
  std::string chainFile(const std::string& name) { return readFile(folder_ / name); }

  // Declared first, so it is built before the members below and destroyed after the log is
  // released.
  TestApp app_;
  fs::path folder_;
  Ref<KQLog> log_;
};

TEST_F(KQLogTest, TheInstanceKeepsItsFirstFolder) {
  // The second path is ignored, and the same object comes back.
  EXPECT_EQ(KQLog::sharedInstanceWithPath("/elsewhere"), log_);
  EXPECT_EQ(log_->logRootPath(), folder_.string());
}

TEST_F(KQLogTest, TheFirstLineEmptiesKqLogAndWritesIntoIt) {
  writeFile(folder_ / "kq.log", "left from the last run");
  logAll({"[INFO] : hello\r\n"});
  EXPECT_EQ(chainFile("kq.log"), "[INFO] : hello\r\n");
  EXPECT_EQ(currentFileName(), "kq.log");
}

// A file takes lines until 10240 bytes are in it; the line that reaches or crosses the mark
// stays whole and the next one opens the next file.
TEST_F(KQLogTest, FilesSwitchAtTheByteBoundary) {
  struct Case {
    const char* name;
    std::vector<std::size_t> sizes;
    std::size_t linesInFirstFile;
  };
  const std::vector<Case> cases = {
      {"103 lines of 100 bytes stay together", std::vector<std::size_t>(104, 100), 103},
      {"exactly 10240 bytes close the file", std::vector<std::size_t>(11, 1024), 10},
      {"one byte short keeps the file open", {10239, 3, 3}, 2},
      {"a line past the mark stays whole", {20000, 3}, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The byte count and file number belong to the instance, so each case needs a new one as well
    // as an empty folder.
    KQLog::resetSharedInstance();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    log_ = KQLog::sharedInstanceWithPath(folder_.string());
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < test.sizes.size(); ++i) {
      lines.push_back(line(test.sizes[i], static_cast<char>('A' + i % 26)));
    }
    logAll(lines);
    EXPECT_EQ(chainFile("kq.log"), concat(lines, 0, test.linesInFirstFile) + link("kq0.log"));
    EXPECT_EQ(chainFile("kq0.log"), concat(lines, test.linesInFirstFile, lines.size()));
    EXPECT_EQ(currentFileName(), "kq0.log");
    // What is left over does not fill the second file, so there must be no third.
    EXPECT_FALSE(fs::exists(folder_ / "kq1.log"));
  }
}

TEST_F(KQLogTest, TheChainGoesOnFileByFile) {
  // Each line of 10240 bytes fills a file by itself, and the next line causes the switch and the
  // link.
  std::vector<std::string> lines = {line(10240, 'a'), line(10240, 'b'), line(10240, 'c'),
                                    line(50, 'd')};
  logAll(lines);
  EXPECT_EQ(chainFile("kq.log"), lines[0] + link("kq0.log"));
  EXPECT_EQ(chainFile("kq0.log"), lines[1] + link("kq1.log"));
  EXPECT_EQ(chainFile("kq1.log"), lines[2] + link("kq2.log"));
  EXPECT_EQ(chainFile("kq2.log"), lines[3]);
  EXPECT_EQ(currentFileName(), "kq2.log");
}

TEST_F(KQLogTest, InvalidInstanceIdErrorsNeverReachTheChain) {
  // The message is dropped with or without a number after it, and lines around it are kept.
  logAll({"[ERROR] : Error: [JS Framework] Using invalid instance id 12\r\n", "kept\r\n",
          "[ERROR] : Error: [JS Framework] Using invalid instance id\r\n"});
  EXPECT_EQ(chainFile("kq.log"), "kept\r\n");
}

TEST_F(KQLogTest, ARemovedFileIsMadeAgainAndCountedFromZero) {
  // 103 lines of 100 bytes leave the file full, so the next line is the one that would switch.
  std::vector<std::string> lines(103, line(100, 'x'));
  logAll(lines);
  fs::remove(folder_ / "kq.log");
  // 10300 bytes went before the removal: counted on, this line would open kq0.log.
  logAll({"after\r\n"});
  EXPECT_EQ(chainFile("kq.log"), "after\r\n");
  EXPECT_FALSE(fs::exists(folder_ / "kq0.log"));
}

// Ill-formed UTF-8 would let page text forge a link record; each maximal ill-formed
// subpart is one U+FFFD.
TEST_F(KQLogTest, OnlyValidUTF8IsWritten) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  };
  // A cut sequence such as E2 82 is one subpart and gives one replacement. C0 can never start a
  // character, ED may not be followed by A0, nor F4 by 90, so there each byte is replaced on its
  // own. The four FF bytes of a mark likewise give four.
  const std::vector<Case> cases = {
      {"plain ascii", "plain ascii"},
      {"euro \xE2\x82\xAC, face \xF0\x9F\x98\x80", "euro \xE2\x82\xAC, face \xF0\x9F\x98\x80"},
      {kMark + "kq9.log" + kMark,
       fffd + fffd + fffd + fffd + "kq9.log" + fffd + fffd + fffd + fffd},
      {"cut \xE2\x82", "cut " + fffd},
      {"cut \xE2\x82 mid", "cut " + fffd + " mid"},
      {"overlong \xC0\xAF", "overlong " + fffd + fffd},
      {"surrogate \xED\xA0\x80", "surrogate " + fffd + fffd + fffd},
      {"too high \xF4\x90\x80\x80", "too high " + fffd + fffd + fffd + fffd},
      {"stray \x80\xBF", "stray " + fffd + fffd},
  };
  std::string expected;
  for (const auto& test : cases) {
    log_->logToKQDebugConsole(test.in + "\r\n");
    expected += test.out + "\r\n";
  }
  app_.runUntilIdle();
  EXPECT_EQ(chainFile("kq.log"), expected);
}

TEST_F(KQLogTest, ResignLinksTheCurrentFileBackToKqLog) {
  std::vector<std::string> lines;
  // Five full lines fill kq.log and kq0.log to kq3.log. The last file has no link yet, since that
  // is written when another line arrives or the app resigns.
  for (char tag = 'a'; tag <= 'e'; ++tag) lines.push_back(line(10240, tag));
  logAll(lines);
  ASSERT_EQ(currentFileName(), "kq3.log");
  resign();
  app_.runUntilIdle();
  EXPECT_EQ(chainFile("kq3.log"), lines[4] + link("kq.log"));
  EXPECT_EQ(currentFileName(), "kq.log");

  // The next line starts kq.log afresh; the byte count and the numbering go on, so this
  // first switch comes at once.
  logAll({"next\r\n"});
  // The old first line is gone: kq.log was emptied, and "next" went to kq4.log because the count
  // still stood at 10240.
  EXPECT_EQ(chainFile("kq.log"), link("kq4.log"));
  EXPECT_EQ(chainFile("kq4.log"), "next\r\n");
}

TEST_F(KQLogTest, ResignWaitsForTheQueuedLines) {
  log_->logToKQDebugConsole(line(10240, 'a'));
  log_->logToKQDebugConsole("b\r\n");
  log_->logToKQDebugConsole("c\r\n");
  // The notification takes its place in the queue: b and c are written to kq0.log before the link,
  // and d comes after it. d empties kq.log, which wipes line a and its link.
  resign();
  log_->logToKQDebugConsole("d\r\n");
  app_.runUntilIdle();
  EXPECT_EQ(chainFile("kq.log"), "d\r\n");
  EXPECT_EQ(chainFile("kq0.log"), "b\r\nc\r\n" + link("kq.log"));
  EXPECT_EQ(currentFileName(), "kq.log");
}

TEST_F(KQLogTest, ResignOnKqLogOrWithoutANameChangesNothing) {
  // With no current name stored there is no file to link, and none may be created.
  resign();
  app_.runUntilIdle();
  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_EQ(currentFileName(), "");

  logAll({"one\r\n"});
  resign();
  logAll({"two\r\n"});
  // A kq.log that is already current gets no link to itself, and the next line is added without
  // emptying it.
  EXPECT_EQ(chainFile("kq.log"), "one\r\ntwo\r\n");
  EXPECT_EQ(currentFileName(), "kq.log");
}

TEST_F(KQLogTest, ResignLinksOnlyAPlainFileName) {
  // This name would lead out of the log folder to its parent. No file may appear there, and the
  // stored name goes back to kq.log.
  NSUserDefaults::standardUserDefaults().setObject("../outside.log", kKQLogCurrentFileNameKey);
  resign();
  app_.runUntilIdle();
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "outside.log"));
  EXPECT_EQ(currentFileName(), "kq.log");
}

}  // namespace
