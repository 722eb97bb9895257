/*
 * Builds the JSON answers for file digests, images and media. The media record is one flat object:
 * duration, a member for each metadata format that has common keys, the file size and, when a
 * video track exists, the fields addVideo writes. Those are written last, so they replace an
 * earlier member of the same name.
 */
#include "plugins/core/files/NXFileInfoRecord.h"

#include <cmath>
#include <cstdio>

#include "host/KJPathUtil.h"
#include "host/MVRStrings.h"
#include "host/image/ZVImageOrientation.h"
#include "platform/foundation/NumberCast.h"
#include "platform/foundation/PercentEncoding.h"

namespace {

using Json = NXFileInfoRecord::Json;

// Last item wins, as a dictionary filled in the file's order does.
Json commonKeysOf(const std::vector<MediaMetadataItem>& items) {
  Json values = Json::object();
  for (const MediaMetadataItem& item : items) {
    // Items without a common key have no name to be stored under and are left out.
    if (!item.commonKey.empty()) values[item.commonKey] = item.value;
  }
  return values;
}

void addVideo(Json& record, const MediaAssetTrack& video, const std::string& path) {
  const CGSize natural = video.naturalSize();
  const char* orientation = NXFileInfoRecord::orientationOf(video.preferredTransform());
  // The first letter is enough to tell the four orientation words apart. A quarter turn swaps the
  // sides: a 1920 by 1080 track marked "right" is reported 1080 wide and 1920 high.
  const bool turned = orientation[0] == 'l' || orientation[0] == 'r';
  const std::string mime = KJPathUtil::getMimeTypeFromPath(path);
  record[g_mvr_string_orientation] = orientation;
  record[g_mvr_string_width] = turned ? natural.height : natural.width;
  record[g_mvr_string_height] = turned ? natural.width : natural.height;
  record[g_mvr_string_type] = mime.empty() ? "unknown" : mime;
  record[g_mvr_string_bps] = NXFileInfoRecord::kilobitsPerSecond(video.estimatedDataRate());
  record["fps"] = static_cast<double>(video.nominalFrameRate());
  // This text keeps the stored, unturned size, so the same track reads "1920*1080". Two 32-bit
  // numbers, the star and the terminator need at most 24 bytes.
  char resolution[48];
  std::snprintf(resolution, sizeof resolution, "%d*%d", nx_saturate<int>(natural.width),
                nx_saturate<int>(natural.height));
  record["resolution"] = resolution;
}

}  // namespace

Json NXFileInfoRecord::digest(const std::string& digest, std::uint64_t size) {
  return Json{{"digest", digest}, {"size", size}};
}

Json NXFileInfoRecord::image(const UIImage& image, const std::string& path, ZVImageFormat format) {
  const CGSize size = image.size();
  return Json{{"path", path.empty() ? "" : PercentEncoding::fileURLWithPath(path)},
              {"width", size.width},
              {"height", size.height},
              {"orientation", imageOrientationToString(image.imageOrientation())},
              {"type", zv_imageFormatStr(format)}};
}

Json NXFileInfoRecord::media(const MediaAsset& asset, const std::string& path) {
  // Fractions round up: 2.1 becomes 3.
  Json record{{"duration", std::ceil(asset.duration())}};
  for (const std::string& format : asset.availableMetadataFormats()) {
    Json values = commonKeysOf(asset.metadataForFormat(format));
    if (!values.empty()) record[format] = std::move(values);
  }
  record["size"] = asset.fileSize();
  if (auto video = asset.firstTrack(MediaType::video)) addVideo(record, *video, path);
  return record;
}

// The comparison is exact and ignores translation. A scaled, mirrored or otherwise angled
// transform therefore reads as "up".
const char* NXFileInfoRecord::orientationOf(const CGAffineTransform& t) {
  if (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0) return "right";
  if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0) return "left";
  if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1) return "down";
  return "up";
}

long NXFileInfoRecord::kilobitsPerSecond(double bitsPerSecond) {
  // Keeps NaN, infinity and negative rates out of the conversion below; they count as 0.
  if (!std::isfinite(bitsPerSecond) || bitsPerSecond <= 0) return 0;
  // Half a bit is added before the conversion, then whole division drops the rest: 1999.6 becomes
  // 2000 and gives 2, while 1500 gives 1.
  return nx_saturate<long>(bitsPerSecond + 0.5) / 1000;
}
