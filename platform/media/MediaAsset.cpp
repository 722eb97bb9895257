#include "platform/media/MediaAsset.h"

#include <algorithm>
#include <filesystem>

#include "platform/media/FFmpegSupport.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MediaAsset) {
  builder.method<&MediaAsset::duration>("duration");
}

namespace {

double durationOf(const AVFormatContext& format, const std::vector<Ref<MediaAssetTrack>>& tracks) {
  if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
    return static_cast<double>(format.duration) / AV_TIME_BASE;
  }
  double longest = 0;
  for (const auto& track : tracks) longest = std::max(longest, track->duration());
  return longest;
}

}  // namespace

Ref<MediaAsset> MediaAsset::assetWithPath(const std::string& path, MediaError* error) {
  MediaError failure;
  ffmpeg::Input input = ffmpeg::openInput(path, failure);
  if (!input) {
    if (error != nullptr) *error = failure;
    return nullptr;
  }
  auto asset = objc_new<MediaAsset>();
  asset->path_ = path;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    asset->tracks_.push_back(MediaAssetTrack::fromStream(*input->streams[i]));
  }
  asset->duration_ = durationOf(*input, asset->tracks_);
  std::error_code ignored;
  const auto size = std::filesystem::file_size(path, ignored);
  asset->fileSize_ = ignored ? 0 : static_cast<std::int64_t>(size);
  if (input->bit_rate > 0) {
    asset->dataRate_ = static_cast<double>(input->bit_rate);
  } else if (asset->duration_ > 0) {
    asset->dataRate_ = static_cast<double>(asset->fileSize_) * 8 / asset->duration_;
  }
  if (error != nullptr) *error = {};
  return asset;
}

std::vector<Ref<MediaAssetTrack>> MediaAsset::tracksWithMediaType(MediaType type) const {
  std::vector<Ref<MediaAssetTrack>> found;
  for (const auto& track : tracks_) {
    if (track->type() == type) found.push_back(track);
  }
  return found;
}

Ref<MediaAssetTrack> MediaAsset::firstTrack(MediaType type) const {
  for (const auto& track : tracks_) {
    if (track->type() == type) return track;
  }
  return nullptr;
}
