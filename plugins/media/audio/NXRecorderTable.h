// The recordings of one audio plugin, by recorder id, shared with the background tasks that
// convert them (which may outlive the plugin). Every access holds the table's lock. Any thread.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/objc/NSObject.h"

struct NXRecorderEntry {
  std::string format;        // "wav", "aac", "amr" or "mp3"
  Ref<NSObject> recorder;    // the backend (an NXRecord)
  std::string callbackId;    // answered at stop
  std::string finalPath;     // system path of the file answered
  std::string recordedPath;  // the file being recorded (the final one for WAV and AAC)
  bool toAmr = false;
  std::string id;
  double sampleRate = 8000;
  int channels = 1;
  // Set by the MP3 conversion once its file is flushed, tagged and closed and the recorded
  // file deleted.
  std::atomic<bool> finished{false};
};

class NXRecorderTable {
 public:
  // Answers the entry it replaced, if any.
  std::shared_ptr<NXRecorderEntry> put(const std::shared_ptr<NXRecorderEntry>& entry);
  std::shared_ptr<NXRecorderEntry> find(const std::string& id) const;
  // Only that entry: a newer recording under the same id stays.
  void remove(const std::shared_ptr<NXRecorderEntry>& entry);
  bool contains(const std::shared_ptr<NXRecorderEntry>& entry) const;
  bool empty() const;
  std::map<std::string, std::shared_ptr<NXRecorderEntry>> takeAll();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<NXRecorderEntry>> entries_;
};
