#pragma once

#include <string>
#include <utility>
#include <vector>

// One metadata item of a media file, as the device's asset hands it out: the format it was
// stored in, its own key, the common key it stands for (empty when none) and its text value.
//
// How the container's tags become items (FFmpeg reads tags into one text dictionary per file):
//
//   container (FFmpeg demuxer)        metadata format identifier
//   mov, mp4, m4a, 3gp, 3g2, mj2      "com.apple.itunes"
//   mp3                               "org.id3"
//   any other                         none: the device reads no metadata formats from them
//
//   tag (case ignored)                                       common key
//   title                                                    title
//   artist                                                   artist
//   album                                                    albumName
//   composer                                                 creator
//   description                                              description
//   copyright                                                copyrights
//   genre                                                    type
//   publisher                                                publisher
//   language                                                 language
//   encoder, com.apple.quicktime.software                    software
//   com.apple.quicktime.make                                 make
//   com.apple.quicktime.model                                model
//   location, com.apple.quicktime.location.iso6709           location
//   creation_time, date, com.apple.quicktime.creationdate    creationDate
//
// Tags not in the table still become items, with no common key. Cover art is a picture
// stream, not a tag, so it never appears here.
struct MediaMetadataItem {
  std::string key;
  std::string commonKey;
  std::string value;

  // The device's format identifier for a demuxer's short name ("mov,mp4,m4a,3gp,3g2,mj2"),
  // or empty when the container carries no format the device reads.
  static std::string formatForContainer(const std::string& demuxerNames);
  // The common key of a tag, or empty.
  static std::string commonKeyForTag(const std::string& tag);
  // Items for (tag, value) pairs in the file's order.
  static std::vector<MediaMetadataItem> itemsFromTags(
      const std::vector<std::pair<std::string, std::string>>& tags);
};
