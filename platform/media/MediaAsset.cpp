/*
 * Probes a media file through FFmpeg and keeps the results as plain values, so the file is closed
 * again once `probe` returns. Opening at once probes on the calling thread; asynchronous loading
 * probes on a global queue and moves the status from unknown through loading to loaded or failed.
 * `loadLock_` guards the status, the error and the waiting completions, but not the probed values,
 * which are to be read only after loading has finished.
 */
#include "platform/media/MediaAsset.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/Dispatch.h"
#include "platform/media/FFmpegLibrary.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MediaAsset) {
  builder.method<&MediaAsset::duration>("duration");
}

namespace {

double durationOf(const AVFormatContext& format, const std::vector<Ref<MediaAssetTrack>>& tracks) {
  // The container's duration counts in AV_TIME_BASE units, microseconds: 12,500,000 gives 12.5
  // seconds. When it is missing or zero, the longest track decides.
  if (format.duration != AV_NOPTS_VALUE && format.duration > 0) {
    return static_cast<double>(format.duration) / AV_TIME_BASE;
  }
  double longest = 0;
  for (const auto& track : tracks) longest = std::max(longest, track->duration());
  return longest;
}

std::vector<std::pair<std::string, std::string>> tagsOf(const AVDictionary* metadata) {
  std::vector<std::pair<std::string, std::string>> tags;
  const AVDictionaryEntry* entry = nullptr;
  // Passing the previous entry back resumes the walk after it; null marks the end.
  while ((entry = FFmpegLibrary::api().av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX)) !=
         nullptr) {
    tags.emplace_back(entry->key, entry->value);
  }
  return tags;
}

}  // namespace

Ref<MediaAsset> MediaAsset::assetWithPath(const std::string& path, MediaError* error) {
  auto asset = URLAssetWithPath(path);
  // No lock is needed: the asset has not yet been handed to anyone else.
  MediaError failure = asset->probe();
  asset->status_ = failure ? KeyStatus::failed : KeyStatus::loaded;
  if (error != nullptr) *error = failure;
  return failure ? nullptr : asset;
}

Ref<MediaAsset> MediaAsset::URLAssetWithPath(const std::string& path) {
  auto asset = objc_new<MediaAsset>();
  asset->path_ = path;
  return asset;
}

// Must run at most once per asset, since tracks are appended to whatever is already there. A
// failed open returns before any value is changed.
MediaError MediaAsset::probe() {
  MediaError failure;
  ffmpeg::Input input = ffmpeg::openInput(path_, failure);
  if (!input) return failure;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    tracks_.push_back(MediaAssetTrack::fromStream(*input->streams[i]));
  }
  duration_ = durationOf(*input, tracks_);
  std::error_code ignored;
  const auto size = std::filesystem::file_size(path_, ignored);
  fileSize_ = ignored ? 0 : static_cast<std::int64_t>(size);
  if (input->bit_rate > 0) {
    dataRate_ = static_cast<double>(input->bit_rate);
  } else if (duration_ > 0) {
    // Without a container bit rate, the average is taken from the file size: 1,000,000 bytes over
    // 10 seconds gives 800,000 bits per second.
    dataRate_ = static_cast<double>(fileSize_) * 8 / duration_;
  }
  metadataFormat_ = MediaMetadataItem::formatForContainer(input->iformat->name);
  if (!metadataFormat_.empty())
    metadata_ = MediaMetadataItem::itemsFromTags(tagsOf(input->metadata));
  return {};
}

void MediaAsset::loadValuesAsynchronouslyForKeys_completionHandler(const std::vector<std::string>&,
                                                                   Completion completion) {
  {
    std::lock_guard<std::mutex> lock(loadLock_);
    if (status_ == KeyStatus::loaded || status_ == KeyStatus::failed) {
      // A settled asset still answers through the queue, so the completion does not run inside the
      // caller's own call.
      dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                     [done = std::move(completion)] {
                       if (done) done();
                     });
      return;
    }
    // Queued before the status is tested, so a call made during a load joins the probe already
    // running instead of starting a second one.
    waiting_.push_back(std::move(completion));
    if (status_ == KeyStatus::loading) return;
    status_ = KeyStatus::loading;
  }
  // The strong reference keeps the asset alive until the probe and its completions are done, even
  // if the caller drops it.
  auto self = std::static_pointer_cast<MediaAsset>(shared_from_this());
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [self] {
    MediaError failure = self->probe();
    std::vector<Completion> waiting;
    {
      std::lock_guard<std::mutex> lock(self->loadLock_);
      self->loadError_ = failure;
      self->status_ = failure ? KeyStatus::failed : KeyStatus::loaded;
      // The completions are taken out under the lock but run after it is released: one that asks
      // for a key's status locks the same non-recursive mutex and would otherwise deadlock.
      waiting.swap(self->waiting_);
    }
    for (Completion& each : waiting) {
      if (each) each();
    }
  });
}

MediaAsset::KeyStatus MediaAsset::statusOfValueForKey_error(const std::string& key,
                                                            MediaError* error) const {
  static const std::vector<std::string> kKeys{"duration", "tracks", "availableMetadataFormats"};
  // The known keys share one status because one probe fills them all; an unknown key fails without
  // affecting the load.
  if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
    if (error != nullptr) *error = {MediaErrorCode::invalidArgument, "unknown key: " + key};
    return KeyStatus::failed;
  }
  std::lock_guard<std::mutex> lock(loadLock_);
  if (error != nullptr) *error = loadError_;
  return status_;
}

std::vector<std::string> MediaAsset::availableMetadataFormats() const {
  if (metadata_.empty()) return {};
  return {metadataFormat_};
}

std::vector<MediaMetadataItem> MediaAsset::metadataForFormat(const std::string& format) const {
  // The empty check matters because an unrecognised container leaves `metadataFormat_` empty,
  // which an empty argument would match.
  if (format.empty() || format != metadataFormat_) return {};
  return metadata_;
}

std::vector<MediaMetadataItem> MediaAsset::commonMetadata() const {
  std::vector<MediaMetadataItem> common;
  for (const MediaMetadataItem& item : metadata_) {
    if (!item.commonKey.empty()) common.push_back(item);
  }
  return common;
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
