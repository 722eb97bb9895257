#pragma once

#include <mutex>
#include <string>

#include "platform/objc/NSObject.h"

// The host's log writer: text appended to one file inside a log folder, one file per day
// by its name. Safe from any thread.
class MVRLOG final : public NSObject {
  OBJC_CLASS(MVRLOG, NSObject);

  // Log types: off writes nothing; file appends to the log file.
  static constexpr long kLogTypeOff = 0;
  static constexpr long kLogTypeFile = 1;
  // Dated files older than this many days are out of date.
  static constexpr int kKeepDays = 7;

  // "yyyy-MM-dd.log" of the current wall-clock day (UTC).
  static std::string fileNameWithDate();

  void setLogPath(const std::string& path);
  void setLogFile(const std::string& path);
  void setLogType(long type);
  std::string logPath() const;
  std::string logFile() const;
  long logType() const;

  // Removes the dated files of the log folder whose day is older than kKeepDays; other
  // files there are not the writer's and stay.
  void clearOutDatelog();
  // Appends the text unchanged; nothing when the type is off or the file cannot be opened.
  void write(const std::string& text);
  // Empties the log file.
  void clear();

 private:
  mutable std::mutex mutex_;
  std::string logPath_;
  std::string logFile_;
  long logType_ = kLogTypeOff;
};
