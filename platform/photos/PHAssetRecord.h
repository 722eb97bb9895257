// One row of the photo library's index: what the library knows of a media file without
// decoding it. Paths are relative to the library folder (device/Photos), '/'-separated.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The device's media type numbers.
enum PHAssetMediaType : long {
  PHAssetMediaTypeUnknown = 0,
  PHAssetMediaTypeImage = 1,
  PHAssetMediaTypeVideo = 2,
  PHAssetMediaTypeAudio = 3,
};

// A video recorded at 120 frames per second or more.
inline constexpr unsigned long PHAssetMediaSubtypeVideoHighFrameRate = 0x20000;

struct PHAssetRecord {
  std::int64_t rowID = 0;
  std::string localIdentifier;
  std::string path;
  // The folder holding the file directly (its album; "Trips/Italy"), empty at the top.
  std::string album;
  std::string filename;
  std::string uniformTypeIdentifier;
  long mediaType = PHAssetMediaTypeUnknown;
  unsigned long mediaSubtypes = 0;
  // Upright: the orientation tag or display matrix already applied.
  long pixelWidth = 0;
  long pixelHeight = 0;
  double duration = 0;
  // Seconds since 1970.
  double creationDate = 0;
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::int64_t fileSize = 0;
  // Nanoseconds since 1970.
  std::int64_t modified = 0;
  bool favorite = false;
  bool hidden = false;
  bool deleted = false;
  // Kept in the cloud: the download takes cloudMs milliseconds (and fails with cloudFail).
  std::optional<long> cloudMs;
  bool cloudFail = false;
};
