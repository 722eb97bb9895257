// What the library records of a media file, read from its header only: a picture's size,
// orientation, EXIF date and position; a video's size, frame rate, duration, container date
// and position. Files are untrusted: nothing is decoded and nothing beyond the header bytes
// is read for a picture whose header comes first.
#pragma once

#include <optional>
#include <string>

#include "platform/photos/PHAssetRecord.h"

class PHMediaProbe {
 public:
  // The media type a file name's extension stands for, with its type identifier; nullopt
  // for other files.
  static std::optional<std::pair<long, std::string>> kindOfName(const std::string& filename);
  // Fills the media fields of `record` (whose path and filename are set) from the file at
  // `file`; `fileTime` (seconds since 1970) is the creation date when the file tells none.
  // False when the file is not readable media of its kind.
  static bool probe(const std::string& file, double fileTime, PHAssetRecord& record);
  // "YYYY:MM:DD HH:MM:SS" with an offset "+HH:MM" or, without one, in local time; seconds
  // since 1970, nullopt when malformed.
  static std::optional<double> exifDate(const std::string& text, const std::string& offset);
  // ISO 8601 date of a container ("2023-05-01T10:00:00Z", "...+02:00", fractions allowed).
  static std::optional<double> isoDate(const std::string& text);
  // ISO 6709 position "+37.3349-122.0090+010.000/".
  static std::optional<std::pair<double, double>> iso6709(const std::string& text);

 private:
  static bool probeImage(const std::string& file, double fileTime, PHAssetRecord& record);
  static bool probeVideo(const std::string& file, double fileTime, PHAssetRecord& record);
};
