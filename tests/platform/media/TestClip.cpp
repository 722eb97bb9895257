/*
 * Encodes generated pictures and a sine tone into an MP4 with the FFmpeg libraries, and provides
 * the temporary folder that holds such files. A ClipWriter serves one file: it opens muxer and
 * encoders, feeds the pictures, then the sound, flushes the encoders and writes the trailer. Both
 * kinds of data meet in encode(), whose interleaved write puts the packets in time order although
 * the sound comes second. A failing FFmpeg status passes through ok(), which leaves the text in
 * error_ for write() to return.
 */
#include "tests/platform/media/TestClip.h"

#include <cmath>
#include <cstring>
#include <random>

#include "platform/media/FFmpegSupport.h"

namespace {

class ClipWriter {
 public:
  explicit ClipWriter(const TestClip& clip) : clip_(clip) { ffmpeg::quietLogs(); }

  std::string write(const std::string& path) {
    if (!open(path)) return error_;
    for (int i = 0; clip_.video && i < clip_.frames; ++i) {
      if (!writePicture(i)) return error_;
    }
    // Multiplying first keeps the integer division exact for usual rates: 10 frames at 30 fps give
    // 14700 samples. Sound is written in whole encoder frames, so it may run slightly past this
    // number.
    const int samples = clip_.frames * kRate / clip_.fps;
    while (clip_.audio && audioSamples_ < samples) {
      if (!writeSound()) return error_;
    }
    // A null frame flushes the encoder. Packets it still holds back must reach the file before the
    // trailer closes it.
    if (clip_.video && !encode(video_.get(), videoStream_, nullptr)) return error_;
    if (clip_.audio && !encode(audio_.get(), audioStream_, nullptr)) return error_;
    if (!ok(av_write_trailer(output_.get()), "trailer")) return error_;
    return "";
  }

 private:
  static constexpr int kRate = 44'100;

  // FFmpeg reports errors as negative numbers; zero and positive results are successes.
  bool ok(int status, const char* what) {
    if (status >= 0) return true;
    error_ = std::string(what) + ": " + ffmpeg::errorText(status);
    return false;
  }

  bool open(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (!ok(avformat_alloc_output_context2(&raw, nullptr, "mp4", path.c_str()), "muxer")) {
      return false;
    }
    // Ownership passes to output_ only after a successful allocation; from here on an early return
    // releases the muxer.
    output_.reset(raw);
    for (const auto& [tag, value] : clip_.tags) {
      av_dict_set(&output_->metadata, tag.c_str(), value.c_str(), 0);
    }
    // The streams must exist before the header is written, since the header call fixes the set of
    // streams.
    if ((clip_.video && !openVideo()) || (clip_.audio && !openAudio())) return false;
    if (!ok(avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE), "file")) return false;
    return ok(avformat_write_header(output_.get(), nullptr), "header");
  }

  bool openVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    video_.reset(avcodec_alloc_context3(codec));
    video_->width = clip_.width;
    video_->height = clip_.height;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = {1, clip_.fps};
    video_->framerate = {clip_.fps, 1};
    // MP4 keeps the codec's parameter sets in the container's header instead of in the packets,
    // and the encoder must know this before it is opened.
    video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "preset", "ultrafast", 0);
    const int opened = avcodec_open2(video_.get(), codec, &settings);
    // avcodec_open2 leaves unused entries in the dictionary, so it is freed before the result is
    // checked, on success and failure alike.
    av_dict_free(&settings);
    if (!ok(opened, "video encoder")) return false;
    videoStream_ = avformat_new_stream(output_.get(), nullptr);
    videoStream_->time_base = video_->time_base;
    if (clip_.displayMatrix) {
      // 36 bytes are the nine 32-bit numbers of the matrix.
      auto* side = av_stream_new_side_data(videoStream_, AV_PKT_DATA_DISPLAYMATRIX, 36);
      std::memcpy(side, clip_.displayMatrix->data(), 36);
    }
    picture_.reset(av_frame_alloc());
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = clip_.width;
    picture_->height = clip_.height;
    // The buffer size follows from the format, width and height set just above. The parameters are
    // copied from the opened encoder, so they include its global header.
    return ok(av_frame_get_buffer(picture_.get(), 0), "picture") &&
           ok(avcodec_parameters_from_context(videoStream_->codecpar, video_.get()), "params");
  }

  bool openAudio() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    audio_.reset(avcodec_alloc_context3(codec));
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = kRate;
    av_channel_layout_default(&audio_->ch_layout, 2);
    audio_->bit_rate = 96'000;
    audio_->time_base = {1, kRate};
    audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!ok(avcodec_open2(audio_.get(), codec, nullptr), "audio encoder")) return false;
    audioStream_ = avformat_new_stream(output_.get(), nullptr);
    audioStream_->time_base = audio_->time_base;
    return ok(avcodec_parameters_from_context(audioStream_->codecpar, audio_.get()), "params");
  }

  // A gradient that moves with time, so that frames differ.
  bool writePicture(int index) {
    // The one picture is reused for every frame, and the encoder may still refer to its buffer;
    // this call makes a private copy in that case.
    if (!ok(av_frame_make_writable(picture_.get()), "picture")) return false;
    for (int y = 0; y < clip_.height; ++y) {
      for (int x = 0; x < clip_.width; ++x) {
        // The cast wraps at 256: x 159, y 119 and index 29 sum to 365, stored as 109. Rows are
        // stepped by linesize, which may be larger than the width.
        picture_->data[0][y * picture_->linesize[0] + x] = static_cast<uint8_t>(x + y + index * 3);
      }
    }
    // The two colour planes have half the width and height in yuv420p. One shifts by 1 per picture
    // and the other by 2.
    for (int plane = 1; plane < 3; ++plane) {
      for (int y = 0; y < clip_.height / 2; ++y) {
        std::memset(picture_->data[plane] + y * picture_->linesize[plane], 128 + plane * index,
                    clip_.width / 2);
      }
    }
    // The encoder's time base is one frame, so the index is the time stamp.
    picture_->pts = index;
    return encode(video_.get(), videoStream_, picture_.get());
  }

  bool writeSound() {
    ffmpeg::Frame sound(av_frame_alloc());
    sound->format = AV_SAMPLE_FMT_FLTP;
    sound->sample_rate = kRate;
    sound->nb_samples = audio_->frame_size;
    av_channel_layout_default(&sound->ch_layout, 2);
    if (!ok(av_frame_get_buffer(sound.get(), 0), "sound")) return false;
    for (int i = 0; i < sound->nb_samples; ++i) {
      // The phase counts from the first sample of the clip, so the tone runs on without a jump
      // between frames.
      const float value =
          0.4f * static_cast<float>(std::sin(2 * M_PI * 440 * (audioSamples_ + i) / kRate));
      reinterpret_cast<float*>(sound->data[0])[i] = value;
      reinterpret_cast<float*>(sound->data[1])[i] = value;
    }
    sound->pts = audioSamples_;
    audioSamples_ += sound->nb_samples;
    return encode(audio_.get(), audioStream_, sound.get());
  }

  bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (!ok(avcodec_send_frame(codec, frame), "encode")) return false;
    ffmpeg::Packet packet(av_packet_alloc());
    for (;;) {
      const int received = avcodec_receive_packet(codec, packet.get());
      // The encoder either wants more input or is fully flushed; both end this call normally.
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (!ok(received, "encode")) return false;
      // In codec units 1 is one frame. Without it the last picture could have no length in the
      // file.
      if (packet->duration == 0 && codec == video_.get()) packet->duration = 1;
      // The muxer may change a stream's time base when it writes the header, so the stream's
      // present value is used here.
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (!ok(av_interleaved_write_frame(output_.get(), packet.get()), "write")) return false;
    }
  }

  // Only a reference, so the clip must outlive the writer; TestClip::write uses the writer within
  // a single expression.
  const TestClip& clip_;
  std::string error_;
  ffmpeg::Output output_;
  ffmpeg::Codec video_;
  ffmpeg::Codec audio_;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  ffmpeg::Frame picture_;
  std::int64_t audioSamples_ = 0;
};

}  // namespace

std::string TestClip::write(const std::filesystem::path& path) const {
  return ClipWriter(*this).write(path.string());
}

TempFolder::TempFolder() {
  // Two random numbers keep the folders of test runs going on at the same time apart.
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("orvo-media-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The overload with an error code does not throw on a failed removal, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
