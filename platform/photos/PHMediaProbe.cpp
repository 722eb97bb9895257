/*
 * Works out a media file's kind, size, date and position without decoding the picture or video.
 * probe() picks the kind from the file name, clears old values and hands over to probeImage() or
 * probeVideo(). For pictures, the marker walk in jpegHeader() is tried first on a prefix of the
 * file; ImageSource is the fallback for other formats and for JPEGs the walk gives up on. In both
 * branches the file time is stored as creation date first, and a date from the metadata replaces
 * it only if it parses.
 */
#include "platform/photos/PHMediaProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "platform/graphics/ImageSource.h"
#include "platform/media/MediaAsset.h"
#include "platform/photos/ExifLibrary.h"

namespace {

// Enough for the EXIF block (at most 64 KiB) and the frame header after it in a camera's JPEG.
constexpr std::size_t kHeaderBytes = 256 * 1024;
// A picture whose header is not in the first bytes is read whole up to this size, else refused.
constexpr std::uintmax_t kWholeFileLimit = 64ull << 20;
// Inclusive: a video at exactly 120 frames per second gets the high frame rate subtype.
constexpr double kHighFrameRate = 120;

struct Kind {
  const char* extension;
  long mediaType;
  const char* uti;
};
// Extensions are in lower case because lowerExtension() lowers the name before the comparison; an
// entry in capitals would never match.
constexpr Kind kKinds[] = {
    {"jpg", PHAssetMediaTypeImage, "public.jpeg"},
    {"jpeg", PHAssetMediaTypeImage, "public.jpeg"},
    {"png", PHAssetMediaTypeImage, "public.png"},
    {"gif", PHAssetMediaTypeImage, "com.compuserve.gif"},
    {"heic", PHAssetMediaTypeImage, "public.heic"},
    {"heif", PHAssetMediaTypeImage, "public.heif"},
    {"webp", PHAssetMediaTypeImage, "org.webmproject.webp"},
    {"mov", PHAssetMediaTypeVideo, "com.apple.quicktime-movie"},
    {"mp4", PHAssetMediaTypeVideo, "public.mpeg-4"},
    {"m4v", PHAssetMediaTypeVideo, "com.apple.m4v-video"},
};

// Takes what follows the last dot: "a.b.JPG" gives "jpg". A name whose only dot comes first, such
// as ".jpg", has no extension here.
std::string lowerExtension(const std::string& filename) {
  const auto dot = filename.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  std::string extension = filename.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

// Reads at most `limit` bytes. The buffer is allocated at full size up front, so callers bound
// `limit` themselves; a file that cannot be opened gives an empty result.
ImageBytes readPrefix(const std::string& file, std::size_t limit) {
  std::ifstream in(file, std::ios::binary);
  ImageBytes bytes(limit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  // A short file puts the stream in a failed state although bytes did arrive; gcount() tells how
  // many to keep.
  bytes.resize(in ? limit : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

// The text of an ASCII entry, empty when it is absent or of another type. The tag is an int so
// that numbers outside the library's enum can be asked for.
std::string entryText(ExifData* data, ExifIfd ifd, int tag) {
  ExifEntry* entry =
      ExifLibrary::api().exif_content_get_entry(data->ifd[ifd], static_cast<ExifTag>(tag));
  if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr) return "";
  // The stored text need not end in a zero byte, so its length is bounded by the entry's size.
  return std::string(reinterpret_cast<const char*>(entry->data),
                     strnlen(reinterpret_cast<const char*>(entry->data), entry->size));
}

// Degrees from three rationals (degrees, minutes, seconds) and the hemisphere letter.
std::optional<double> gpsCoordinate(ExifData* data, int valueTag, int refTag) {
  ExifEntry* entry = ExifLibrary::api().exif_content_get_entry(data->ifd[EXIF_IFD_GPS],
                                                               static_cast<ExifTag>(valueTag));
  // Three rationals of two 4-byte numbers each take 24 bytes; the loop below reads that far, so a
  // smaller entry must be turned away here.
  if (entry == nullptr || entry->format != EXIF_FORMAT_RATIONAL || entry->components < 3 ||
      entry->size < 24) {
    return std::nullopt;
  }
  const ExifByteOrder order = ExifLibrary::api().exif_data_get_byte_order(data);
  double parts[3];
  for (int i = 0; i < 3; ++i) {
    // The entry holds raw bytes in the order the EXIF block declares, so that order is needed to
    // read them.
    const ExifRational r = ExifLibrary::api().exif_get_rational(entry->data + 8 * i, order);
    if (r.denominator == 0) return std::nullopt;
    parts[i] = static_cast<double>(r.numerator) / r.denominator;
  }
  // 37 degrees, 20 minutes and 5.64 seconds give 37 + 0.33333 + 0.00157, about 37.3349.
  double degrees = parts[0] + parts[1] / 60 + parts[2] / 3600;
  const std::string ref = entryText(data, EXIF_IFD_GPS, refTag);
  // South and west are negative; a missing letter leaves the value positive.
  if (ref == "S" || ref == "W") degrees = -degrees;
  return degrees;
}

// The EXIF orientation tag, 1 when absent or out of range.
int orientationOf(ExifData* data) {
  ExifEntry* entry =
      ExifLibrary::api().exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->size < 2) return 1;
  const int value = ExifLibrary::api().exif_get_short(
      entry->data, ExifLibrary::api().exif_data_get_byte_order(data));
  return value >= 1 && value <= 8 ? value : 1;
}

// Original date and position from the EXIF block, when the bytes hold one; answers the
// orientation tag.
int readExif(const std::uint8_t* bytes, std::size_t size, double& date,
             std::optional<double>& latitude, std::optional<double>& longitude) {
  // Without the EXIF library the picture counts as upright, and date and position keep what the
  // caller put in them.
  if (ExifLibrary::load() == nullptr) return 1;
  ExifData* data = ExifLibrary::api().exif_data_new();
  if (data == nullptr) return 1;
  // Only read here: the library's repairs toward the EXIF standard (adding the entries a writer
  // would need) cost more than the reading itself.
  ExifLibrary::api().exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  ExifLibrary::api().exif_data_load_data(data, bytes, static_cast<unsigned int>(size));
  const std::string original = entryText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
  // OffsetTimeOriginal (0x9011) is newer than the library's tag table; it is read by number.
  const std::string offset = entryText(data, EXIF_IFD_EXIF, 0x9011);
  // `date` arrives holding the file time and keeps it when the original date is missing or
  // malformed.
  if (auto parsed = PHMediaProbe::exifDate(original, offset)) date = *parsed;
  auto lat = gpsCoordinate(data, EXIF_TAG_GPS_LATITUDE, EXIF_TAG_GPS_LATITUDE_REF);
  auto lon = gpsCoordinate(data, EXIF_TAG_GPS_LONGITUDE, EXIF_TAG_GPS_LONGITUDE_REF);
  // Both halves must be present and in range, otherwise neither is stored: a latitude alone is no
  // position.
  if (lat && lon && std::abs(*lat) <= 90 && std::abs(*lon) <= 180) {
    latitude = lat;
    longitude = lon;
  }
  const int orientation = orientationOf(data);
  // The entries belong to `data`, so this release has to come after the last read of them.
  ExifLibrary::api().exif_data_unref(data);
  return orientation;
}

// The caller must have checked that `at` + 1 is within the bytes. 0x0F 0xC0 gives 15 * 256 + 192 =
// 4032.
unsigned bigEndian16(const ImageBytes& bytes, std::size_t at) {
  return static_cast<unsigned>(bytes[at]) << 8 | bytes[at + 1];
}

// The markers from C0 to CF start a frame and carry its size, except C4 (Huffman tables), C8
// (reserved) and CC (arithmetic coding conditioning).
bool isFrameMarker(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A JPEG's frame size from its markers, and where its EXIF segment is, read without decoding
// anything: most of a library is camera JPEGs, and their headers are all the index needs.
struct JpegHeader {
  long width = 0;
  long height = 0;
  // Where the "Exif" identifier begins; the size counts from there. A size of 0 means no EXIF
  // segment was met.
  std::size_t exifAt = 0;
  std::size_t exifSize = 0;
};

// Walks from segment to segment up to the first frame header. The answer is nullopt when the bytes
// are no JPEG, a segment is malformed or reaches past the prefix, or no frame header turns up;
// probeImage() then tries ImageSource.
std::optional<JpegHeader> jpegHeader(const ImageBytes& bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  JpegHeader header;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = bytes[at + 1];
    // A marker may be preceded by extra FF bytes as fill, so they are stepped over one at a time.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // Scan data or the end of the image before a frame header: no size can be found by walking on.
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    const std::size_t length = bigEndian16(bytes, at + 2);
    // The length counts its own two bytes, so less than 2 is invalid. The second test keeps the
    // reads below inside the buffer.
    if (length < 2 || at + 2 + length > bytes.size()) return std::nullopt;
    if (isFrameMarker(marker)) {
      // Two length bytes, one of sample precision, two of height and two of width make 7, the
      // least that covers the reads below.
      if (length < 7) return std::nullopt;
      header.height = bigEndian16(bytes, at + 5);
      header.width = bigEndian16(bytes, at + 7);
      if (header.width == 0 || header.height == 0) return std::nullopt;
      return header;
    }
    // E1 segments also carry XMP, so the identifier is compared; the first EXIF segment wins.
    // Length 8 covers the length field and the six identifier bytes.
    if (marker == 0xE1 && header.exifSize == 0 && length >= 8 &&
        std::memcmp(&bytes[at + 4], "Exif\0\0", 6) == 0) {
      header.exifAt = at + 4;
      header.exifSize = length - 2;
    }
    // Two marker bytes plus the length: a segment at 2 with length 16 is followed by one at 20.
    at += 2 + length;
  }
  return std::nullopt;
}

// Size and EXIF fields of a JPEG from its markers; false when they are not in `bytes`.
bool probeJpegHeader(const ImageBytes& bytes, double fileTime, PHAssetRecord& record) {
  const std::optional<JpegHeader> header = jpegHeader(bytes);
  if (!header) return false;
  // Must come before readExif(), which overwrites it only when it finds a valid date.
  record.creationDate = fileTime;
  int orientation = 1;
  if (header->exifSize > 0) {
    orientation = readExif(&bytes[header->exifAt], header->exifSize, record.creationDate,
                           record.latitude, record.longitude);
  }
  // Orientations from 5 up lie on their side: a 4032 x 3024 frame with orientation 6 is recorded
  // as 3024 x 4032.
  const bool turned = orientation >= 5;
  record.pixelWidth = turned ? header->height : header->width;
  record.pixelHeight = turned ? header->width : header->height;
  return true;
}

// Expects fields already shifted to the tm convention, years from 1900 and months from 0. An unset
// camera date of zeros thus has year -1900 and month -1 and is refused. Second 60 is let through
// for leap seconds.
bool validCalendar(const std::tm& t) {
  return t.tm_year >= 0 && t.tm_mon >= 0 && t.tm_mon < 12 && t.tm_mday >= 1 && t.tm_mday <= 31 &&
         t.tm_hour >= 0 && t.tm_hour < 24 && t.tm_min >= 0 && t.tm_min < 60 && t.tm_sec >= 0 &&
         t.tm_sec <= 60;
}

// Seconds east of UTC from "+HH:MM", "-HHMM" or "Z"; nullopt otherwise.
std::optional<int> offsetSeconds(const std::string& text) {
  if (text == "Z") return 0;
  int hours = 0;
  int minutes = 0;
  char sign = 0;
  int used = 0;
  // The form with a colon is tried first; "-0800" fails at the colon and matches the second,
  // giving -28800. "+05:30" gives 19800.
  if (std::sscanf(text.c_str(), "%c%2d:%2d%n", &sign, &hours, &minutes, &used) != 3 &&
      std::sscanf(text.c_str(), "%c%2d%2d%n", &sign, &hours, &minutes, &used) != 3) {
    return std::nullopt;
  }
  // `used` must reach the end of the text, so anything trailing makes the offset invalid.
  if ((sign != '+' && sign != '-') || used != static_cast<int>(text.size()) || hours > 14 ||
      minutes > 59) {
    return std::nullopt;
  }
  const int seconds = hours * 3600 + minutes * 60;
  return sign == '-' ? -seconds : seconds;
}

}  // namespace

// Judges by the name alone; whether the content fits is found out later by probe().
std::optional<std::pair<long, std::string>> PHMediaProbe::kindOfName(const std::string& filename) {
  const std::string extension = lowerExtension(filename);
  for (const Kind& kind : kKinds) {
    if (extension == kind.extension) return std::make_pair(kind.mediaType, std::string(kind.uti));
  }
  return std::nullopt;
}

std::optional<double> PHMediaProbe::exifDate(const std::string& text, const std::string& offset) {
  std::tm t{};
  int used = 0;
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday,
                  &t.tm_hour, &t.tm_min, &t.tm_sec, &used) != 6 ||
      used != static_cast<int>(text.size())) {
    return std::nullopt;
  }
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  if (!validCalendar(t)) return std::nullopt;
  // timegm() reads the fields as UTC, so the offset is subtracted: 10:00:00 at "+02:00" becomes
  // 08:00:00 UTC. An empty or malformed offset falls through to local time.
  if (auto shift = offsetSeconds(offset)) return static_cast<double>(timegm(&t) - *shift);
  // Lets mktime() decide whether daylight saving time applied on that date.
  t.tm_isdst = -1;
  const std::time_t local = std::mktime(&t);
  if (local == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<double>(local);
}

std::optional<double> PHMediaProbe::isoDate(const std::string& text) {
  std::tm t{};
  int used = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &t.tm_year, &t.tm_mon, &t.tm_mday,
                  &t.tm_hour, &t.tm_min, &t.tm_sec, &used) != 6) {
    return std::nullopt;
  }
  // Unlike in exifDate(), text may follow the seconds: a fraction, then a zone.
  std::size_t at = static_cast<std::size_t>(used);
  double fraction = 0;
  if (at < text.size() && text[at] == '.') {
    const std::size_t end = text.find_first_not_of("0123456789", at + 1);
    const std::string digits = text.substr(at + 1, end - at - 1);
    // Nine digits at most, which is nanoseconds; a dot without digits adds nothing.
    if (!digits.empty()) fraction = std::stod("0." + digits.substr(0, 9));
    at = end == std::string::npos ? text.size() : end;
  }
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  if (!validCalendar(t)) return std::nullopt;
  const std::string zone = text.substr(at);
  // No zone means UTC here, not local time, and a malformed zone makes the whole date invalid.
  std::optional<int> shift = zone.empty() ? std::optional<int>(0) : offsetSeconds(zone);
  if (!shift) return std::nullopt;
  return static_cast<double>(timegm(&t) - *shift) + fraction;
}

std::optional<std::pair<double, double>> PHMediaProbe::iso6709(const std::string& text) {
  double latitude = 0;
  double longitude = 0;
  int used = 0;
  // The sign of the second number ends the first, so "+37.3349-122.0090+010.000/" splits into
  // 37.3349 and -122.009. The altitude after them is ignored.
  if (text.empty() || (text[0] != '+' && text[0] != '-') ||
      std::sscanf(text.c_str(), "%lf%lf%n", &latitude, &longitude, &used) != 2) {
    return std::nullopt;
  }
  // sscanf() also accepts "nan" and "inf", and a NaN would pass the range tests, since comparisons
  // with it are false.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 ||
      std::abs(longitude) > 180) {
    return std::nullopt;
  }
  return std::make_pair(latitude, longitude);
}

bool PHMediaProbe::probe(const std::string& file, double fileTime, PHAssetRecord& record) {
  auto kind = kindOfName(record.filename);
  if (!kind) return false;
  record.mediaType = kind->first;
  record.uniformTypeIdentifier = kind->second;
  // Cleared so that a record probed again does not keep values the file no longer has; the two
  // probes below set them only when found.
  record.mediaSubtypes = 0;
  record.duration = 0;
  record.latitude.reset();
  record.longitude.reset();
  return record.mediaType == PHAssetMediaTypeVideo ? probeVideo(file, fileTime, record)
                                                   : probeImage(file, fileTime, record);
}

bool PHMediaProbe::probeImage(const std::string& file, double fileTime, PHAssetRecord& record) {
  ImageBytes header = readPrefix(
      file, static_cast<std::size_t>(std::clamp<std::int64_t>(record.fileSize, 1, kHeaderBytes)));
  if (probeJpegHeader(header, fileTime, record)) return true;
  // Taken before `header` is moved from. A prefix shorter than the limit was the entire file, so
  // reading again could not help.
  const bool whole = header.size() < kHeaderBytes;
  auto source = ImageSource::open(std::move(header));
  if (source == nullptr && !whole &&
      static_cast<std::uintmax_t>(record.fileSize) <= kWholeFileLimit) {
    source = ImageSource::open(readPrefix(file, static_cast<std::size_t>(record.fileSize)));
  }
  if (source == nullptr) return false;
  // Orientations 5 to 8 turn the picture a quarter: its upright sides are swapped.
  const bool turned = source->exifOrientation() >= 5;
  record.pixelWidth = turned ? source->height() : source->width();
  record.pixelHeight = turned ? source->width() : source->height();
  record.creationDate = fileTime;
  if (source->format() == ImageFormat::JPEG) {
    // Reached by JPEGs the marker walk gave up on. The returned orientation is dropped, as the
    // source has already supplied it.
    readExif(source->bytes().data(), source->bytes().size(), record.creationDate, record.latitude,
             record.longitude);
  }
  return true;
}

bool PHMediaProbe::probeVideo(const std::string& file, double fileTime, PHAssetRecord& record) {
  Ref<MediaAsset> asset = MediaAsset::assetWithPath(file);
  if (asset == nullptr) return false;
  Ref<MediaAssetTrack> video = asset->firstTrack(MediaType::video);
  if (video == nullptr) return false;
  const CGSize size = video->naturalSize();
  const CGAffineTransform turn = video->preferredTransform();
  // A quarter turn has a = 0 and b = 1 or -1, so the sides are swapped: 1920 x 1080 is recorded as
  // 1080 x 1920. A half turn has b = 0 and keeps them.
  const bool turned = turn.b != 0 && turn.a == 0;
  record.pixelWidth = static_cast<long>(turned ? size.height : size.width);
  record.pixelHeight = static_cast<long>(turned ? size.width : size.height);
  record.duration = asset->duration();
  if (video->nominalFrameRate() >= kHighFrameRate) {
    record.mediaSubtypes = PHAssetMediaSubtypeVideoHighFrameRate;
  }
  record.creationDate = fileTime;
  for (const MediaMetadataItem& item : asset->commonMetadata()) {
    if (item.commonKey == "creationDate") {
      // A value that does not parse leaves the file time in place; of several valid dates the last
      // one counts.
      if (auto date = isoDate(item.value)) record.creationDate = *date;
    } else if (item.commonKey == "location") {
      if (auto position = iso6709(item.value)) {
        record.latitude = position->first;
        record.longitude = position->second;
      }
    }
  }
  return true;
}
