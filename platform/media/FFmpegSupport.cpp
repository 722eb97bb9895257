/*
 * Opens local media files through FFmpeg's function table and answers small questions about their
 * streams. `openInput` loads the library before anything else, and the handle it returns closes
 * the file when it goes out of scope. The stream helpers change nothing; `displayMatrixOf` hands
 * out a pointer into the stream's own side data, valid only while the stream lives.
 */
#include "platform/media/FFmpegSupport.h"

#include <filesystem>
#include <mutex>

namespace ffmpeg {

void OutputCloser::operator()(AVFormatContext* context) const {
  // The I/O context is closed first because freeing the format context does not close it. Formats
  // flagged AVFMT_NOFILE do their own I/O, so `pb` is not touched for them.
  if (context->pb != nullptr && !(context->oformat->flags & AVFMT_NOFILE)) {
    FFmpegLibrary::api().avio_closep(&context->pb);
  }
  FFmpegLibrary::api().avformat_free_context(context);
}

std::string errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  FFmpegLibrary::api().av_strerror(code, text, sizeof text);
  return text;
}

void quietLogs() {
  static std::once_flag once;
  std::call_once(once, [] { FFmpegLibrary::api().av_log_set_level(AV_LOG_ERROR); });
}

Input openInput(const std::string& path, MediaError& error) {
  std::string missing;
  if (FFmpegLibrary::load(&missing) == nullptr) {
    error = {MediaErrorCode::codecUnavailable, missing};
    return nullptr;
  }
  quietLogs();
  std::error_code ignored;
  // The `error_code` overload turns a failed lookup into "not found" instead of an exception; a
  // directory is refused the same way.
  if (path.empty() || !std::filesystem::is_regular_file(path, ignored)) {
    error = {MediaErrorCode::fileNotFound, "no such file: " + path};
    return nullptr;
  }
  AVDictionary* options = nullptr;
  FFmpegLibrary::api().av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* raw = nullptr;
  // The explicit "file:" prefix keeps a colon in a path from being taken for a protocol: "a:b.mp4"
  // is opened as "file:a:b.mp4".
  const int opened =
      FFmpegLibrary::api().avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, &options);
  // Entries that the open call did not consume are left in the dictionary, so it is freed on
  // success and failure alike.
  FFmpegLibrary::api().av_dict_free(&options);
  if (opened < 0) {
    error = {MediaErrorCode::unreadable, "cannot open media: " + errorText(opened)};
    return nullptr;
  }
  // Ownership starts only here: a failed `avformat_open_input` has already freed the context.
  Input input(raw);
  const int found = FFmpegLibrary::api().avformat_find_stream_info(input.get(), nullptr);
  if (found < 0) {
    error = {MediaErrorCode::unreadable, "cannot read media streams: " + errorText(found)};
    return nullptr;
  }
  return input;
}

bool isVideoStream(const AVStream& stream) {
  return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
         !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC);
}

AVRational frameRateOf(const AVStream& stream) {
  if (stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0) {
    return stream.avg_frame_rate;
  }
  if (stream.r_frame_rate.num > 0 && stream.r_frame_rate.den > 0) return stream.r_frame_rate;
  // The denominator is 1 so that converting the unknown rate to a double gives 0, not a division
  // by zero.
  return {0, 1};
}

const int32_t* displayMatrixOf(const AVStream& stream) {
  size_t size = 0;
  const uint8_t* data =
      FFmpegLibrary::api().av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (data == nullptr || size < 9 * sizeof(int32_t)) return nullptr;
  return reinterpret_cast<const int32_t*>(data);
}

}  // namespace ffmpeg
