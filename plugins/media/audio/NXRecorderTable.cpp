#include "plugins/media/audio/NXRecorderTable.h"

#include <utility>

std::shared_ptr<NXRecorderEntry> NXRecorderTable::put(
    const std::shared_ptr<NXRecorderEntry>& entry) {
  std::lock_guard lock(mutex_);
  std::shared_ptr<NXRecorderEntry>& slot = entries_[entry->id];
  std::shared_ptr<NXRecorderEntry> previous = std::move(slot);
  slot = entry;
  return previous;
}

std::shared_ptr<NXRecorderEntry> NXRecorderTable::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(id);
  return found == entries_.end() ? nullptr : found->second;
}

void NXRecorderTable::remove(const std::shared_ptr<NXRecorderEntry>& entry) {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(entry->id);
  if (found != entries_.end() && found->second == entry) entries_.erase(found);
}

bool NXRecorderTable::contains(const std::shared_ptr<NXRecorderEntry>& entry) const {
  std::lock_guard lock(mutex_);
  const auto found = entries_.find(entry->id);
  return found != entries_.end() && found->second == entry;
}

bool NXRecorderTable::empty() const {
  std::lock_guard lock(mutex_);
  return entries_.empty();
}

std::map<std::string, std::shared_ptr<NXRecorderEntry>> NXRecorderTable::takeAll() {
  std::lock_guard lock(mutex_);
  return std::exchange(entries_, {});
}
