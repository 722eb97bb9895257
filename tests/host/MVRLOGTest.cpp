/*
 * Tests the log's day-based file names, its writing and its clean-up of old files. The clock is
 * virtual, so the day is fixed, and the files lie in the application's sandbox, which is removed
 * with it.
 */
#include "host/MVRLOG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RunLoopClock.h"
#include "tests/harness/TestApp.h"

namespace fs = std::filesystem;

namespace {

TEST(MVRLOG, FileNamesCarryTheWallClockDay) {
  TestApp app;
  // Set after the application is built, because its constructor starts the virtual clock itself.
  RunLoopClock::useVirtual(1'700'000'000.0);  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(MVRLOG::fileNameWithDate(), "2023-11-14.log");
}

TEST(MVRLOG, WritesAppendOnlyForTheFileTypeAndClearEmpties) {
  TestApp app;
  auto log = objc_new<MVRLOG>();
  fs::path file = app.sandbox() / "day.log";
  log->setLogFile(file.string());
  // No log type has been set yet, so this text is discarded and the file isn't even created.
  log->write("dropped\n");
  EXPECT_FALSE(fs::exists(file));
  log->setLogType(MVRLOG::kLogTypeFile);
  log->write("one\n");
  log->write("two\n");
  EXPECT_EQ(AtomicFile::read(file).value_or(""), "one\ntwo\n");
  log->clear();
  EXPECT_EQ(AtomicFile::read(file).value_or(""), "");
}

TEST(MVRLOG, OnlyOutOfDateDatedFilesAreRemoved) {
  TestApp app;
  RunLoopClock::useVirtual(1'700'000'000.0);  // 2023-11-14
  fs::path folder = app.sandbox() / "logs";
  fs::create_directories(folder);
  // Seven days before the 14th is the 7th, which is kept; the 6th is the first day to go. Names
  // that aren't a date stay whatever their age.
  for (const char* name : {"2023-11-14.log", "2023-11-07.log", "2023-11-06.log", "2022-01-01.log",
                           "kq.log", "kq0.log", "notes.txt"}) {
    std::ofstream(folder / name) << "x";
  }
  auto log = objc_new<MVRLOG>();
  log->setLogPath(folder.string());
  log->clearOutDatelog();
  std::vector<std::string> left;
  for (const auto& item : fs::directory_iterator(folder)) left.push_back(item.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"2023-11-07.log", "2023-11-14.log", "kq.log", "kq0.log",
                                            "notes.txt"}));
}

}  // namespace
