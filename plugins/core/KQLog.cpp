/*
 * Writes debug lines into a chain of files through a queue, so callers never wait for the disk.
 * Public calls only push work under queueLock_; drain() takes the whole batch, and append()
 * gathers repaired text in unwritten_ until flush() writes it. Changing files always flushes
 * before closing, so bytes meant for one file cannot land in the next. An empty
 * currentLogFilePath_ means no file is in use, and the next line starts "kq.log" afresh.
 */
#include "plugins/core/KQLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "host/MVRCore.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/UTF8.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"

OBJC_IMPLEMENT(KQLog) {
  builder.classMethod<&KQLog::sharedInstanceWithPath>("sharedInstanceWithPath:")
      .method<&KQLog::logToKQDebugConsole>("logToKQDebugConsole:")
      .method<&KQLog::genLogFile>("genLogFile:")
      .method<&KQLog::appWillResignActiveNotification>("appWillResignActiveNotification");
}

namespace {

std::mutex& sharedLock() {
  static std::mutex lock;
  return lock;
}

// Read or replace this only while holding sharedLock().
Ref<KQLog>& sharedSlot() {
  static Ref<KQLog> shared;
  return shared;
}

void createEmpty(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

std::string linkRecord(std::string_view nextFileName) {
  std::string record(KQLog::kLinkMark);
  record.append(nextFileName);
  record.append(KQLog::kLinkMark);
  return record;
}

// The stored name is joined to the chain's folder, so only a plain file name is taken.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}
}  // namespace

// A scheduled drain() holds a strong reference, so none can be running or pending here.
KQLog::~KQLog() {
  flush();
  closeCurrentFile();
  currentLogFilePath_.clear();
}

Ref<KQLog> KQLog::sharedInstanceWithPath(const std::string& path) {
  std::lock_guard guard(sharedLock());
  Ref<KQLog>& shared = sharedSlot();
  if (shared == nullptr) {
    shared = objc_new<KQLog>();
    shared->logRootPath_ = path;
    shared->observeResignActive();
  }
  return shared;
}

void KQLog::resetSharedInstance() {
  std::lock_guard guard(sharedLock());
  sharedSlot() = nullptr;
}

void KQLog::observeResignActive() {
  // A strong capture would let the notification centre keep the logger alive through its own
  // block, and the registration would never end.
  WeakRef<KQLog> weak = std::static_pointer_cast<KQLog>(self());
  // The centre holds us weakly, so our registration ends with us.
  NSNotificationCenter::defaultCenter().addObserver(
      self(), UIApplicationWillResignActiveNotification, nullptr, [weak](const auto&) {
        if (auto strong = weak.lock()) strong->appWillResignActiveNotification();
      });
}

void KQLog::logToKQDebugConsole(const std::string& line) {
  enqueue({line, false});
}

void KQLog::appWillResignActiveNotification() {
  // Behind the appends, so the handle is never closed under a writer and the lines queued
  // before the resign stay ahead of the link.
  enqueue({"", true});
}

void KQLog::enqueue(Queued work) {
  bool schedule = false;
  {
    std::lock_guard guard(queueLock_);
    queued_.push_back(std::move(work));
    // Only the first item after a drain schedules another: three lines queued before the runner
    // gets its turn cost one background call.
    schedule = !drainScheduled_;
    drainScheduled_ = true;
  }
  if (!schedule) return;
  auto strong = std::static_pointer_cast<KQLog>(self());
  MVRCore::runInBackgroud([strong] { strong->drain(); });
}

void KQLog::drain() {
  std::vector<Queued> batch;
  {
    std::lock_guard guard(queueLock_);
    batch.swap(queued_);
    // Cleared under the same lock as the swap. An item queued earlier is in this batch, and one
    // queued later sees false and schedules its own run, so none is stranded.
    drainScheduled_ = false;
  }
  for (const Queued& work : batch) {
    if (work.resign) {
      linkBackToFirstFile();
    } else {
      append(work.line);
    }
  }
  flush();
}

// Unlinking before creating gives a new file: a reader that still has the old one open keeps its
// contents instead of seeing them cut to nothing.
std::string KQLog::genLogFile(const std::string& fileName) {
  NSUserDefaults::standardUserDefaults().setObject(fileName, kKQLogCurrentFileNameKey);
  std::string path = pathOf(fileName);
  ::unlink(path.c_str());
  createEmpty(path);
  return path;
}

void KQLog::append(const std::string& line) {
  if (line.starts_with(kDroppedPrefix)) return;
  if (currentLogFilePath_.empty()) startFirstFile();
  // Checked before the first bytes of each write, the moment they would meet a removed file.
  if (unwritten_.empty()) reopenIfRemoved();
  // Tested before the line is added, so files overshoot: at 10230 bytes a 50-byte line still goes
  // in, making 10280, and the following line moves to a new file. Link bytes are not counted.
  if (writeByteLength_ >= kFileLimit) switchToNextFile();
  std::size_t before = unwritten_.size();
  // Page text must not carry FF bytes (or any ill-formed UTF-8) into the chain, where they
  // would read as a link record.
  UTF8::appendRepairing(unwritten_, line);
  writeByteLength_ += unwritten_.size() - before;
}

// The buffer is emptied even when the handle is -1, so lines for a file that could not be opened
// are dropped, not carried over to the next.
void KQLog::flush() {
  AtomicFile::writeAll(currentLogFileHanle_, unwritten_);
  unwritten_.clear();
}

void KQLog::startFirstFile() {
  currentLogFilePath_ = genLogFile(std::string(kFirstFileName));
  openCurrentFile();
}

void KQLog::reopenIfRemoved() {
  struct stat info {};
  // Appending to a removed file would succeed without a trace, as the open handle outlives the
  // name; hence the check by path.
  if (::stat(currentLogFilePath_.c_str(), &info) == 0) return;
  closeCurrentFile();
  writeByteLength_ = 0;
  createEmpty(currentLogFilePath_);
  openCurrentFile();
}

void KQLog::switchToNextFile() {
  std::string name = "kq" + std::to_string(logFileIndex_) + ".log";
  ++logFileIndex_;
  std::string next = genLogFile(name);
  // The whole record in one write with the lines, once its target exists.
  unwritten_.append(linkRecord(name));
  flush();
  closeCurrentFile();
  currentLogFilePath_ = next;
  openCurrentFile();
  writeByteLength_ = 0;
}

void KQLog::linkBackToFirstFile() {
  NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
  // The name comes from the user defaults, not from the open file, so a file left current by an
  // earlier run is linked back too. If "kq.log" is current it stays open and gets no link.
  std::string name = defaults.stringForKey(kKQLogCurrentFileNameKey);
  if (name.empty() || name == kFirstFileName) return;
  flush();
  closeCurrentFile();
  currentLogFilePath_.clear();
  if (isPlainFileName(name)) {
    int fd = ::open(pathOf(name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    AtomicFile::writeAll(fd, linkRecord(kFirstFileName));
    if (fd >= 0) ::close(fd);
  }
  defaults.setObject(std::string(kFirstFileName), kKQLogCurrentFileNameKey);
}

void KQLog::openCurrentFile() {
  // No O_CREAT: the file must have been made by createEmpty() beforehand. On failure the handle is
  // -1.
  currentLogFileHanle_ = ::open(currentLogFilePath_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

void KQLog::closeCurrentFile() {
  if (currentLogFileHanle_ >= 0) ::close(currentLogFileHanle_);
  currentLogFileHanle_ = -1;
}

std::string KQLog::pathOf(std::string_view fileName) const {
  return (std::filesystem::path(logRootPath_) / fileName).string();
}
