/*
 * Exports an asset's file as MPEG-4 by copying its compressed packets into a new container. The
 * factory resolves the asset to a source path; the export call claims the session and queues
 * run(), which checks the output, remuxes into a temporary file beside it and renames that into
 * place. Remux works in a fixed order: input, output, streams, header, packets, trailer. A failing
 * step leaves its reason in one string, which ends up in the session's NSError. Status is atomic
 * and the error sits behind a mutex, because the worker sets them while other threads may read.
 */
#include "platform/media/AVAssetExportSession.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/media/AVComposition.h"
#include "platform/media/FFmpegSupport.h"
#include "platform/media/MediaAsset.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(AVAssetExportSession) {}

namespace {

namespace fs = std::filesystem;

std::string pathOfURL(const std::string& url) {
  return url.rfind("file://", 0) == 0 ? url.substr(7) : url;
}

// Only an empty file (a reservation) may stand where the export goes.
bool outputIsFree(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link counts as occupied whatever it points to. Only
  // ENOENT means free; a path that cannot be examined, say for lack of permission, is refused.
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) && info.st_size == 0;
}

// A fresh, exclusively made file beside `path`; empty when none can be made.
std::string partialBeside(const std::string& path) {
  // Staying in the output's directory lets the later rename() work within one file system. mkstemp
  // overwrites the six X's in this buffer and creates the file, which reserves the name; the muxer
  // reopens it by path.
  std::string pattern = path + ".partial-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return "";
  ::close(fd);
  return pattern;
}

class Remux {
 public:
  Remux(const std::string& source, const std::string& target, bool faststart)
      : source_(source), target_(target), faststart_(faststart) {}

  // Empty on success, else what went wrong.
  std::string run() {
    MediaError opened;
    input_ = ffmpeg::openInput(source_, opened);
    // An empty return would read as success, so a failure without a message gets a text here.
    if (!input_) return opened.message.empty() ? "cannot read the source" : opened.message;
    if (!openOutput() || !addStreams() || !writeHeader() || !copyPackets()) return failure_;
    // The trailer completes the MP4 index, without which the copied packets cannot be played. With
    // faststart, this is also when the index moves to the front.
    if (!check(FFmpegLibrary::api().av_write_trailer(output_.get()), "trailer")) return failure_;
    output_.reset();
    return "";
  }

 private:
  // FFmpeg reports failure as a negative number. Zero and positive values both pass, as
  // avformat_write_header may answer 1 on success.
  bool check(int status, const char* what) {
    if (status >= 0) return true;
    failure_ = std::string(what) + ": " + ffmpeg::errorText(status);
    return false;
  }

  bool openOutput() {
    // The explicit protocol keeps FFmpeg from taking a path with a colon, such as "a:b", for a
    // protocol name.
    const std::string url = "file:" + target_;
    AVFormatContext* raw = nullptr;
    // The format is named because the temporary file's random suffix gives FFmpeg no extension to
    // guess from.
    if (!check(
            FFmpegLibrary::api().avformat_alloc_output_context2(&raw, nullptr, "mp4", url.c_str()),
            "mp4 muxer")) {
      return false;
    }
    output_.reset(raw);
    return check(FFmpegLibrary::api().avio_open(&output_->pb, url.c_str(), AVIO_FLAG_WRITE),
                 "output");
  }

  bool addStreams() {
    // Maps input stream numbers to output ones, -1 meaning dropped. Video, subtitles and audio in
    // that order give 0, -1, 1, since a new stream is always the last in the output.
    map_.assign(input_->nb_streams, -1);
    for (unsigned i = 0; i < input_->nb_streams; ++i) {
      const AVStream& stream = *input_->streams[i];
      const bool wanted =
          stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO || ffmpeg::isVideoStream(stream);
      if (wanted && !addStream(stream)) return false;
      if (wanted) map_[i] = static_cast<int>(output_->nb_streams) - 1;
    }
    if (output_->nb_streams > 0) return true;
    failure_ = "no audio or video to export";
    return false;
  }

  bool addStream(const AVStream& source) {
    const FFmpegLibrary& api = FFmpegLibrary::api();
    AVStream* stream = api.avformat_new_stream(output_.get(), nullptr);
    ffmpeg::Codec parameters(api.avcodec_alloc_context3(nullptr));
    if (stream == nullptr || !parameters) {
      failure_ = "out of memory";
      return false;
    }
    if (!check(api.avcodec_parameters_to_context(parameters.get(), source.codecpar), "stream") ||
        !check(api.avcodec_parameters_from_context(stream->codecpar, parameters.get()), "stream")) {
      return false;
    }
    // The source container's tag may mean something else in MP4; the muxer picks its own.
    stream->codecpar->codec_tag = 0;
    // Only a hint: the muxer may choose another time base when the header is written, so
    // writePacket() reads the output stream's value afresh.
    stream->time_base = source.time_base;
    return copyDisplayMatrix(source, *stream);
  }

  bool copyDisplayMatrix(const AVStream& source, AVStream& stream) {
    const int32_t* matrix = ffmpeg::displayMatrixOf(source);
    // A source without a display matrix needs no rotation or flip carried over, so this is
    // success.
    if (matrix == nullptr) return true;
    uint8_t* copy = FFmpegLibrary::api().av_stream_new_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX,
                                                                 9 * sizeof(int32_t));
    if (copy == nullptr) {
      failure_ = "out of memory";
      return false;
    }
    std::memcpy(copy, matrix, 9 * sizeof(int32_t));
    return true;
  }

  bool writeHeader() {
    AVDictionary* options = nullptr;
    if (faststart_) FFmpegLibrary::api().av_dict_set(&options, "movflags", "+faststart", 0);
    const int status = FFmpegLibrary::api().avformat_write_header(output_.get(), &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
    // before the status is checked, on success and failure alike.
    FFmpegLibrary::api().av_dict_free(&options);
    return check(status, "header");
  }

  bool copyPackets() {
    const FFmpegLibrary& api = FFmpegLibrary::api();
    ffmpeg::Packet packet(api.av_packet_alloc());
    if (!packet) {
      failure_ = "out of memory";
      return false;
    }
    int status = 0;
    while ((status = api.av_read_frame(input_.get(), packet.get())) >= 0) {
      // A demuxer may discover streams while reading, after map_ was sized; their packets are
      // dropped like those of unwanted streams.
      const int target = packet->stream_index < static_cast<int>(map_.size())
                             ? map_[static_cast<std::size_t>(packet->stream_index)]
                             : -1;
      if (target >= 0 && !writePacket(*packet, target)) return false;
      // Releases the payload of skipped packets before the next read. A written packet is already
      // blank, as the muxer took its reference.
      api.av_packet_unref(packet.get());
    }
    return status == AVERROR_EOF || check(status, "read");
  }

  bool writePacket(AVPacket& packet, int target) {
    const FFmpegLibrary& api = FFmpegLibrary::api();
    // Must come before stream_index is overwritten, since the index still selects the input
    // stream. A timestamp of 40 in units of 1/1000 becomes 3600 in units of 1/90000.
    api.av_packet_rescale_ts(&packet, input_->streams[packet.stream_index]->time_base,
                             output_->streams[target]->time_base);
    packet.stream_index = target;
    packet.pos = -1;
    return check(api.av_interleaved_write_frame(output_.get(), &packet), "write");
  }

  const std::string source_;
  const std::string target_;
  const bool faststart_;
  ffmpeg::Input input_;
  ffmpeg::Output output_;
  std::vector<int> map_;
  std::string failure_;
};

}  // namespace

Ref<AVAssetExportSession> AVAssetExportSession::exportSessionWithAsset_presetName(
    const Ref<NSObject>& asset, const std::string& presetName) {
  std::string source;
  if (auto media = std::dynamic_pointer_cast<MediaAsset>(asset)) source = media->path();
  // A composition has no file of its own, so its source's file is exported. A null asset fails
  // both casts and ends in the null return below.
  if (auto composition = std::dynamic_pointer_cast<AVComposition>(asset)) {
    source = composition->sourceAsset()->path();
  }
  if (source.empty()) return nullptr;
  auto session = objc_new<AVAssetExportSession>();
  session->sourcePath_ = source;
  session->presetName_ = presetName;
  return session;
}

Ref<NSError> AVAssetExportSession::error() const {
  std::lock_guard<std::mutex> guard(errorLock_);
  return error_;
}

void AVAssetExportSession::fail(const std::string& message) {
  {
    std::lock_guard<std::mutex> guard(errorLock_);
    // Stored before the status changes, so a thread that sees Failed also finds the error.
    error_ = NSError::errorWithDomain("AVFoundationErrorDomain", -11800, message);
  }
  status_ = AVAssetExportSessionStatusFailed;
}

void AVAssetExportSession::exportAsynchronouslyWithCompletionHandler(
    std::function<void()> handler) {
  long expected = AVAssetExportSessionStatusUnknown;
  // A session exports once: only the call that moves Unknown to Waiting goes on. A later call
  // returns without running its handler.
  if (!status_.compare_exchange_strong(expected, AVAssetExportSessionStatusWaiting)) return;
  Ref<AVAssetExportSession> session = std::static_pointer_cast<AVAssetExportSession>(self());
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [session, handler = std::move(handler)] {
                   session->run();
                   if (handler) handler();
                 });
}

void AVAssetExportSession::run() {
  status_ = AVAssetExportSessionStatusExporting;
  const std::string output = pathOfURL(outputURL);
  if (output.empty() || outputFileType != AVFileTypeMPEG4) return fail("invalid output");
  if (!outputIsFree(output)) return fail("a file is already at the output");
  const std::string partial = partialBeside(output);
  if (partial.empty()) return fail("cannot write beside the output");
  const std::string failure = Remux(sourcePath_, partial, shouldOptimizeForNetworkUse).run();
  std::error_code ignored;
  // rename() replaces an empty reservation in one step, so a reader of the output path never meets
  // a half-written file.
  if (failure.empty() && ::rename(partial.c_str(), output.c_str()) == 0) {
    status_ = AVAssetExportSessionStatusCompleted;
    return;
  }
  fs::remove(partial, ignored);
  // An empty failure here means the remux succeeded and the rename did not.
  fail(failure.empty() ? "cannot move the output into place" : failure);
}
