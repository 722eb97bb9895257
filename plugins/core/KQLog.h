#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objc/NSObject.h"

inline constexpr const char* kKQLogCurrentFileNameKey = "kKQLogCurrentFileNameKey";

// The chain of small files the development tool's debug console reads. Lines are appended as
// UTF-8 to "kq.log", then kq0.log, kq1.log, ...: once a file holds 10240 bytes of lines, the
// next line goes to a new file and the old one ends with a link record (FF FF FF FF, the next
// file's name, FF FF FF FF). Resigning active links the current file back to "kq.log". The
// user default kKQLogCurrentFileNameKey names the file being written.
//
// Threads: every append and the resign-active step run on the host's background runner, one
// at a time in the order they were queued, so the writer's fields and its handle are only
// ever touched there. The lines a runner turn finds queued go to their file in one write.
// Failures are silent: a file that cannot be created or opened takes no bytes.
class KQLog final : public NSObject {
  OBJC_CLASS(KQLog, NSObject);

  static constexpr std::uint64_t kFileLimit = 10240;
  static constexpr std::string_view kFirstFileName = "kq.log";
  static constexpr std::string_view kLinkMark = "\xFF\xFF\xFF\xFF";
  // Lines of this start are dropped: the script framework repeats them endlessly.
  static constexpr std::string_view kDroppedPrefix =
      "[ERROR] : Error: [JS Framework] Using invalid instance id";

  ~KQLog() override;

  // The process's instance, made on the first call with `path` as its folder and observing
  // the application's resign-active notification; later calls ignore `path`.
  static Ref<KQLog> sharedInstanceWithPath(const std::string& path);
  // Forgets the process's instance, so that the next call makes one in a new folder (tests).
  static void resetSharedInstance();

  // Queues the append of one line on the background runner and returns at once.
  void logToKQDebugConsole(const std::string& line);
  // Stores `fileName` as the current file, makes it anew (empty) in the folder, answers its
  // path.
  std::string genLogFile(const std::string& fileName);
  // Queues the link back to "kq.log" behind the appends already queued.
  void appWillResignActiveNotification();

  const std::string& logRootPath() const { return logRootPath_; }

 private:
  // A line to append, or the resign-active step.
  struct Queued {
    std::string line;
    bool resign = false;
  };

  void observeResignActive();
  void enqueue(Queued work);
  void drain();
  void append(const std::string& line);
  void flush();
  void startFirstFile();
  void reopenIfRemoved();
  void switchToNextFile();
  void linkBackToFirstFile();
  void openCurrentFile();
  void closeCurrentFile();
  std::string pathOf(std::string_view fileName) const;

  int currentLogFileHanle_ = -1;
  std::string currentLogFilePath_;
  std::uint64_t writeByteLength_ = 0;
  std::uint64_t logFileIndex_ = 0;
  std::string logRootPath_;
  // Bytes of lines taken for the current file and not yet written to it.
  std::string unwritten_;

  std::mutex queueLock_;
  std::vector<Queued> queued_;
  bool drainScheduled_ = false;
};
