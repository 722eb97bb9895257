#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One document pick from `chooseFile:` to its single answer: the callback id and requested
// name it was made with, the picked documents, their copies, and the claim on the answer, so
// that a second failure, or a completion arriving after another pick began, never answers
// twice or answers the wrong call. Documents arrive in any order on any thread; their copies
// are named and written in the order they were picked, so names and answers do not depend on
// which download finished first.
class NXFilePick {
 public:
  NXFilePick(std::string callbackId, std::string requestedName);

  const std::string& callbackId() const { return callbackId_; }
  const std::string& requestedName() const { return requestedName_; }

  // The picked documents' URLs, in the order picked.
  void expect(std::vector<std::string> urls);
  const std::vector<std::string>& urls() const { return urls_; }
  // Whether the answer is taken; true for exactly one caller.
  bool claimAnswer() { return !answered_.exchange(true); }
  bool isAnswered() const { return answered_.load(); }

  struct Outcome {
    bool failed = false;
    // Every copy's path, in pick order, once the last one is written.
    std::optional<std::vector<std::string>> files;
  };
  // Takes document `index`'s bytes and writes (atomically, into `folder`) each copy whose
  // turn has come. Any thread.
  Outcome commit(std::size_t index, std::string bytes, const std::string& folder);

  // A safe copy name: percent escapes removed, the last "/"-separated part, NUL removed; "",
  // "." and ".." are refused (nothing).
  static std::optional<std::string> safeName(const std::string& name);
  // The copy's path in `folder`, reserved there: the requested name, else the document's
  // (the last part of its URL, a cloud placeholder's ".icloud" dropped), else an invented
  // "dowload<ms>"; "unknow" stands in for a missing extension, and a taken name gets "_n". Empty
  // when nothing can be reserved inside.
  std::string reserveCopyPath(const std::string& documentURL, const std::string& folder) const;

 private:
  const std::string callbackId_;
  const std::string requestedName_;
  std::atomic<bool> answered_{false};
  std::vector<std::string> urls_;
  std::mutex lock_;
  std::vector<std::optional<std::string>> waiting_;
  std::size_t next_ = 0;
  bool failed_ = false;
  std::vector<std::string> copies_;
};
