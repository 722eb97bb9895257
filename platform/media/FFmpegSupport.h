// Owning handles for FFmpeg objects and the checks shared by probing and transcoding.
#pragma once

#include <memory>
#include <string>

#include "platform/media/FFmpegLibrary.h"
#include "platform/media/MediaError.h"

namespace ffmpeg {

struct InputCloser {
  void operator()(AVFormatContext* context) const {
    FFmpegLibrary::api().avformat_close_input(&context);
  }
};
struct OutputCloser {
  void operator()(AVFormatContext* context) const;
};
struct CodecCloser {
  void operator()(AVCodecContext* context) const {
    FFmpegLibrary::api().avcodec_free_context(&context);
  }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { FFmpegLibrary::api().av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { FFmpegLibrary::api().av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* context) const { FFmpegLibrary::api().sws_freeContext(context); }
};
struct ResamplerFreer {
  void operator()(SwrContext* context) const { FFmpegLibrary::api().swr_free(&context); }
};
struct FifoFreer {
  void operator()(AVAudioFifo* fifo) const { FFmpegLibrary::api().av_audio_fifo_free(fifo); }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;
using Fifo = std::unique_ptr<AVAudioFifo, FifoFreer>;

std::string errorText(int code);

// Encoder statistics and demuxer guesses go to standard error at FFmpeg's default level;
// only errors are worth that.
void quietLogs();

// Opens a local file and reads its stream information; loads FFmpeg first, failing with
// `codecUnavailable` when it is missing. Only the file protocol is allowed,
// so neither a path nor a playlist inside the file can reach another protocol or the network.
Input openInput(const std::string& path, MediaError& error);

// Cover art inside audio files is stored as a one-picture video stream; it is no video.
bool isVideoStream(const AVStream& stream);

// The stream's average frame rate, else its base rate; {0, 1} when neither is known.
AVRational frameRateOf(const AVStream& stream);

// The stream's display matrix, or null when it has none.
const int32_t* displayMatrixOf(const AVStream& stream);

}  // namespace ffmpeg
