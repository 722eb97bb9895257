/*
 * Appends text to a log file and clears dated files out of a log folder. The folder, the file and
 * the type are set separately and share one mutex: write and clear use the file, clearOutDatelog
 * the folder. File names carry the UTC day, which dayName writes and dayOf reads back, so a file's
 * age comes from its name and not from its modification time.
 */
#include "host/MVRLOG.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <regex>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRLOG) {
  builder.classMethod<&MVRLOG::fileNameWithDate>("fileNameWithDate")
      .method<&MVRLOG::setLogPath>("setLogPath:")
      .method<&MVRLOG::setLogFile>("setLogFile:")
      .method<&MVRLOG::setLogType>("setLogType:")
      .method<&MVRLOG::clearOutDatelog>("clearOutDatelog")
      .method<&MVRLOG::write>("write:")
      .method<&MVRLOG::clear>("clear");
}

namespace fs = std::filesystem;

namespace {
constexpr long kSecondsPerDay = 86'400;

std::string dayName(std::time_t seconds) {
  std::tm day{};
  gmtime_r(&seconds, &day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d.log", day.tm_year + 1900, day.tm_mon + 1,
                day.tm_mday);
  return text;
}

// The first second (UTC) of a dated file's day; none for other names.
std::optional<std::time_t> dayOf(const std::string& fileName) {
  // The whole name must match, so "2024-03-02.log.bak" has no day and is left alone.
  static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2})\.log)");
  std::smatch parts;
  if (!std::regex_match(fileName, parts, pattern)) return std::nullopt;
  std::tm day{};
  day.tm_year = std::stoi(parts[1]) - 1900;
  day.tm_mon = std::stoi(parts[2]) - 1;
  day.tm_mday = std::stoi(parts[3]);
  return timegm(&day);
}

}  // namespace

std::string MVRLOG::fileNameWithDate() {
  return dayName(static_cast<std::time_t>(RunLoopClock::wallNow()));
}

void MVRLOG::setLogPath(const std::string& path) {
  std::lock_guard guard(mutex_);
  logPath_ = path;
}

void MVRLOG::setLogFile(const std::string& path) {
  std::lock_guard guard(mutex_);
  logFile_ = path;
}

void MVRLOG::setLogType(long type) {
  std::lock_guard guard(mutex_);
  logType_ = type;
}

std::string MVRLOG::logPath() const {
  std::lock_guard guard(mutex_);
  return logPath_;
}

std::string MVRLOG::logFile() const {
  std::lock_guard guard(mutex_);
  return logFile_;
}

long MVRLOG::logType() const {
  std::lock_guard guard(mutex_);
  return logType_;
}

void MVRLOG::clearOutDatelog() {
  // Taken through the getter, which releases the mutex again, so writers are not held up while the
  // folder is scanned.
  std::string folder = logPath();
  if (folder.empty()) return;
  auto today = static_cast<std::time_t>(RunLoopClock::wallNow());
  // Midnight UTC today, less seven days: at 15:00 on 2024-03-10 this is 2024-03-03 00:00, so the
  // file of 03-03 stays and that of 03-02 goes.
  std::time_t oldestKept = today - today % kSecondsPerDay - kKeepDays * kSecondsPerDay;
  std::error_code error;
  for (fs::directory_iterator item(folder, error), end; !error && item != end;
       item.increment(error)) {
    auto day = dayOf(item->path().filename().string());
    // Kept apart from `error`, which ends the loop, so one file that cannot be removed does not
    // stop the rest.
    std::error_code ignored;
    if (day && *day < oldestKept && item->is_regular_file(ignored))
      fs::remove(item->path(), ignored);
  }
}

void MVRLOG::write(const std::string& text) {
  std::lock_guard guard(mutex_);
  if (logType_ != kLogTypeFile || logFile_.empty()) return;
  // Opened anew for each text, so a path given to setLogFile counts from the next write; the mutex
  // is held throughout, so texts from several threads do not mix.
  int fd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  AtomicFile::writeAll(fd, text);
  ::close(fd);
}

void MVRLOG::clear() {
  std::lock_guard guard(mutex_);
  if (logFile_.empty()) return;
  // Without O_CREAT a missing file is not created; the log type plays no part here.
  int fd = ::open(logFile_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}
