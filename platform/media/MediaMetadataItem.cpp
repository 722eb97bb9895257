/*
 * Translates FFmpeg's container names and tags into the device's metadata vocabulary. The
 * container name picks the format identifier, and each tag is looked up in a fixed table for its
 * common key. The functions keep no state, so they can be called in any order.
 */
#include "platform/media/MediaMetadataItem.h"

#include <array>

#include "platform/foundation/ASCIIText.h"

namespace {

struct CommonKey {
  const char* tag;
  const char* commonKey;
};

// Several tags may share a common key, so a file with both "date" and "creation_time" yields two
// items under "creationDate".
constexpr std::array<CommonKey, 18> kCommonKeys{{
    {"title", "title"},
    {"artist", "artist"},
    {"album", "albumName"},
    {"composer", "creator"},
    {"description", "description"},
    {"copyright", "copyrights"},
    {"genre", "type"},
    {"publisher", "publisher"},
    {"language", "language"},
    {"encoder", "software"},
    {"com.apple.quicktime.software", "software"},
    {"com.apple.quicktime.make", "make"},
    {"com.apple.quicktime.model", "model"},
    {"location", "location"},
    {"com.apple.quicktime.location.iso6709", "location"},
    {"creation_time", "creationDate"},
    {"date", "creationDate"},
    {"com.apple.quicktime.creationdate", "creationDate"},
}};

// Compares whole comma-separated names, so "mp4" is found in "mov,mp4,m4a" but "mp" is not. After
// the last name `start` becomes size + 1, which ends the loop.
bool namesInclude(const std::string& names, const std::string& name) {
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t comma = names.find(',', start);
    const std::size_t end = comma == std::string::npos ? names.size() : comma;
    if (names.compare(start, end - start, name) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string MediaMetadataItem::formatForContainer(const std::string& demuxerNames) {
  if (namesInclude(demuxerNames, "mov") || namesInclude(demuxerNames, "mp4")) {
    return "com.apple.itunes";
  }
  if (namesInclude(demuxerNames, "mp3")) return "org.id3";
  return "";
}

std::string MediaMetadataItem::commonKeyForTag(const std::string& tag) {
  for (const CommonKey& entry : kCommonKeys) {
    if (ASCIIText::equalsIgnoringCase(tag, entry.tag)) return entry.commonKey;
  }
  return "";
}

std::vector<MediaMetadataItem> MediaMetadataItem::itemsFromTags(
    const std::vector<std::pair<std::string, std::string>>& tags) {
  std::vector<MediaMetadataItem> items;
  items.reserve(tags.size());
  // Each pair gives one item, duplicates included; the key keeps the file's spelling although the
  // lookup ignores case.
  for (const auto& [tag, value] : tags) items.push_back({tag, commonKeyForTag(tag), value});
  return items;
}
