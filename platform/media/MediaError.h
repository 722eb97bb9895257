// How media operations fail: a code for callers to branch on and a message for people.
#pragma once

#include <string>

enum class MediaErrorCode {
  none = 0,
  fileNotFound = 1,
  unreadable = 2,  // not a media file, or corrupt
  noVideoTrack = 3,
  invalidArgument = 4,
  codecUnavailable = 5,
  transcodeFailed = 6,  // decoding, encoding or writing went wrong mid-way
  cancelled = 7,
};

struct MediaError {
  MediaErrorCode code = MediaErrorCode::none;
  std::string message;

  explicit operator bool() const { return code != MediaErrorCode::none; }
};
