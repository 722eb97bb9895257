// FFmpeg, opened on first use. The codec libraries and their dependency trees are most of
// what a process would otherwise map at start, and only media work needs them: every FFmpeg
// call in this tree goes through this table (`FFmpegLibrary::api().avformat_open_input(...)`),
// and each media entry point calls `load` first so that a missing library becomes an error
// result rather than a failed start. A new FFmpeg function is added to the list below.
#pragma once

#include <string>

#include "platform/foundation/SharedLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// X(library, function): the library is one of avformat, avcodec, avutil, swresample, swscale.
#define ORVO_FFMPEG_FUNCTIONS(X)              \
  X(avutil, av_audio_fifo_alloc)              \
  X(avutil, av_audio_fifo_free)               \
  X(avutil, av_audio_fifo_read)               \
  X(avutil, av_audio_fifo_size)               \
  X(avutil, av_audio_fifo_write)              \
  X(avutil, av_channel_layout_copy)           \
  X(avutil, av_channel_layout_default)        \
  X(avutil, av_d2q)                           \
  X(avutil, av_dict_free)                     \
  X(avutil, av_dict_get)                      \
  X(avutil, av_dict_set)                      \
  X(avutil, av_frame_alloc)                   \
  X(avutil, av_frame_free)                    \
  X(avutil, av_frame_get_buffer)              \
  X(avutil, av_frame_make_writable)           \
  X(avutil, av_frame_unref)                   \
  X(avformat, av_interleaved_write_frame)     \
  X(avutil, av_log_set_level)                 \
  X(avcodec, av_packet_alloc)                 \
  X(avcodec, av_packet_free)                  \
  X(avcodec, av_packet_rescale_ts)            \
  X(avcodec, av_packet_unref)                 \
  X(avformat, av_read_frame)                  \
  X(avformat, av_seek_frame)                  \
  X(avformat, av_find_best_stream)            \
  X(avutil, av_rescale_q)                     \
  X(avutil, av_rescale_q_rnd)                 \
  X(avformat, av_stream_get_side_data)        \
  X(avformat, av_stream_new_side_data)        \
  X(avutil, av_strerror)                      \
  X(avformat, av_write_trailer)               \
  X(avcodec, avcodec_alloc_context3)          \
  X(avcodec, avcodec_find_decoder)            \
  X(avcodec, avcodec_find_encoder)            \
  X(avcodec, avcodec_find_encoder_by_name)    \
  X(avcodec, avcodec_flush_buffers)           \
  X(avcodec, avcodec_free_context)            \
  X(avcodec, avcodec_get_name)                \
  X(avcodec, avcodec_open2)                   \
  X(avcodec, avcodec_parameters_from_context) \
  X(avcodec, avcodec_parameters_to_context)   \
  X(avcodec, avcodec_receive_frame)           \
  X(avcodec, avcodec_receive_packet)          \
  X(avcodec, avcodec_send_frame)              \
  X(avcodec, avcodec_send_packet)             \
  X(avformat, avformat_alloc_context)         \
  X(avformat, avformat_alloc_output_context2) \
  X(avformat, avformat_close_input)           \
  X(avformat, avformat_find_stream_info)      \
  X(avformat, avformat_free_context)          \
  X(avformat, avformat_network_init)          \
  X(avformat, avformat_new_stream)            \
  X(avformat, avformat_open_input)            \
  X(avformat, avformat_write_header)          \
  X(avformat, avio_closep)                    \
  X(avformat, avio_open)                      \
  X(swresample, swr_alloc_set_opts2)          \
  X(swresample, swr_convert)                  \
  X(swresample, swr_convert_frame)            \
  X(swresample, swr_free)                     \
  X(swresample, swr_init)                     \
  X(swscale, sws_freeContext)                 \
  X(swscale, sws_getCachedContext)            \
  X(swscale, sws_scale)                       \
  X(avutil, av_frame_clone)                   \
  X(avutil, av_opt_set)                       \
  X(avutil, av_opt_set_int)                   \
  X(swscale, sws_alloc_context)               \
  X(swscale, sws_init_context)

class FFmpegLibrary {
 public:
#define ORVO_FFMPEG_MEMBER(library, name) decltype(&::name) name = nullptr;
  ORVO_FFMPEG_FUNCTIONS(ORVO_FFMPEG_MEMBER)
#undef ORVO_FFMPEG_MEMBER

  // Opens the libraries once (any thread; later calls answer at once). Null when a library or
  // one of the functions is missing; `error`, when given, then says which.
  static const FFmpegLibrary* load(std::string* error = nullptr) {
    return LoadedTable<FFmpegLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load`, or holding objects
  // FFmpeg made; a missing library here ends the process.
  static const FFmpegLibrary& api() {
    return LoadedTable<FFmpegLibrary>::api();
  }

 private:
  friend class LoadedTable<FFmpegLibrary>;
  static constexpr const char* kLibraryName = "FFmpeg";
  bool bind(std::string& error);
};
