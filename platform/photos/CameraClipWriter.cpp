/*
 * Encodes a synthetic clip with FFmpeg, from generated pixels and samples to a finished QuickTime
 * file. The muxer and both encoders are opened first, then come the pictures, the sound, the
 * flushing of both encoders and the trailer, in that order. Pictures and sound go through one
 * shared routine that moves packets from an encoder to the muxer. The first failing step stores
 * its text and ends the work, and an empty text means success.
 */
#include "platform/photos/CameraClipWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/media/FFmpegSupport.h"

namespace {

constexpr int kSampleRate = 44'100;
// Ten minutes, the device's own limit: bounds the work a bad length could ask for.
constexpr double kMaxSeconds = 600;

// Good for one clip: the error text, the sample count and the open handles carry over from step to
// step and are not reset.
class ClipEncoder {
 public:
  // The length becomes a whole number of pictures, at least one: 2.5 seconds at 15 a second is
  // 37.5, rounded to 38. Clearing the lowest bit makes sizes even (641 becomes 640), which the
  // half-size colour planes need.
  ClipEncoder(double seconds, int width, int height)
      : frames_(std::max(1, static_cast<int>(std::lround(std::clamp(seconds, 0.0, kMaxSeconds) *
                                                         CameraClipWriter::kFramesPerSecond)))),
        width_(std::max(16, width & ~1)),
        height_(std::max(16, height & ~1)) {}

  std::string write(const std::string& path) {
    std::string loadError;
    if (FFmpegLibrary::load(&loadError) == nullptr) return loadError;
    ffmpeg::quietLogs();
    if (!open(path)) return error_;
    for (int i = 0; i < frames_; ++i) {
      if (!writePicture(i)) return error_;
    }
    // The sound is measured from the pictures, not from the seconds asked for: 38 pictures need 38
    // * 44100 / 15 = 111720 samples. Whole blocks are written, so with blocks of 1024 the loop
    // stops after 110, at 112640.
    const std::int64_t samples =
        static_cast<std::int64_t>(frames_) * kSampleRate / CameraClipWriter::kFramesPerSecond;
    while (audioSamples_ < samples) {
      if (!writeSound()) return error_;
    }
    // A null frame tells an encoder that no more input comes, so it releases the packets it held
    // back. This must precede the trailer, after which no packet can be added.
    if (!encode(video_.get(), videoStream_, nullptr) ||
        !encode(audio_.get(), audioStream_, nullptr)) {
      return error_;
    }
    ok(FFmpegLibrary::api().av_write_trailer(output_.get()), "trailer");
    return error_;
  }

 private:
  // Passes a status through as success or failure, keeping the text of a failure. Callers also
  // hand it a fixed error code to report a missing encoder.
  bool ok(int status, const char* what) {
    if (status >= 0) return true;
    error_ = std::string(what) + ": " + ffmpeg::errorText(status);
    return false;
  }

  bool open(const std::string& path) {
    const auto& ff = FFmpegLibrary::api();
    AVFormatContext* raw = nullptr;
    // The prefix names the protocol, so a colon in the path is not taken for one.
    const std::string url = "file:" + path;
    if (!ok(ff.avformat_alloc_output_context2(&raw, nullptr, "mov", url.c_str()), "muxer")) {
      return false;
    }
    output_.reset(raw);
    if (!openVideo() || !openAudio()) return false;
    // The file is opened only after both encoders, so a missing encoder creates no file. The
    // header comes last because it describes the streams, which must all exist by then.
    if (!ok(ff.avio_open(&output_->pb, url.c_str(), AVIO_FLAG_WRITE), "file")) return false;
    return ok(ff.avformat_write_header(output_.get(), nullptr), "header");
  }

  AVStream* addStream(AVCodecContext* codec) {
    AVStream* stream = FFmpegLibrary::api().avformat_new_stream(output_.get(), nullptr);
    if (stream == nullptr) return nullptr;
    stream->time_base = codec->time_base;
    // Copies what the encoder settled on when it was opened, so the codec must be open before its
    // stream is added.
    if (!ok(FFmpegLibrary::api().avcodec_parameters_from_context(stream->codecpar, codec),
            "stream")) {
      return nullptr;
    }
    return stream;
  }

  bool openVideo() {
    const auto& ff = FFmpegLibrary::api();
    const AVCodec* codec = ff.avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) codec = ff.avcodec_find_encoder(AV_CODEC_ID_H264);
    if (codec == nullptr) return ok(AVERROR_ENCODER_NOT_FOUND, "H.264 encoder");
    video_.reset(ff.avcodec_alloc_context3(codec));
    video_->width = width_;
    video_->height = height_;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    video_->time_base = {1, CameraClipWriter::kFramesPerSecond};
    video_->framerate = {CameraClipWriter::kFramesPerSecond, 1};
    // QuickTime keeps the codec's setup data in the file header rather than in the packets, so the
    // encoder must deliver it separately.
    video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* settings = nullptr;
    ff.av_dict_set(&settings, "preset", "ultrafast", 0);
    const int opened = ff.avcodec_open2(video_.get(), codec, &settings);
    // Opening leaves the options it did not use in the dictionary, so it is freed whether or not
    // the encoder opened.
    ff.av_dict_free(&settings);
    if (!ok(opened, "H.264 encoder")) return false;
    videoStream_ = addStream(video_.get());
    picture_.reset(ff.av_frame_alloc());
    picture_->format = AV_PIX_FMT_YUV420P;
    picture_->width = width_;
    picture_->height = height_;
    return videoStream_ != nullptr && ok(ff.av_frame_get_buffer(picture_.get(), 0), "picture");
  }

  bool openAudio() {
    const auto& ff = FFmpegLibrary::api();
    const AVCodec* codec = ff.avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) return ok(AVERROR_ENCODER_NOT_FOUND, "AAC encoder");
    audio_.reset(ff.avcodec_alloc_context3(codec));
    audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio_->sample_rate = kSampleRate;
    ff.av_channel_layout_default(&audio_->ch_layout, 1);
    audio_->bit_rate = 64'000;
    // One tick is one sample, so a running sample count serves directly as a timestamp.
    audio_->time_base = {1, kSampleRate};
    audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!ok(ff.avcodec_open2(audio_.get(), codec, nullptr), "AAC encoder")) return false;
    audioStream_ = addStream(audio_.get());
    return audioStream_ != nullptr;
  }

  bool writePicture(int index) {
    // The one picture buffer is reused, and the encoder may still hold a reference to the previous
    // picture; this gives a private copy when it does.
    if (!ok(FFmpegLibrary::api().av_frame_make_writable(picture_.get()), "picture")) return false;
    for (int y = 0; y < height_; ++y) {
      // Rows are found by linesize, which may exceed the width because of padding.
      std::uint8_t* row = picture_->data[0] + y * picture_->linesize[0];
      // The cast wraps at 256: x 200 and y 100 in picture 0 give 300, stored as 44. Each picture
      // adds 4, which shifts the gradient.
      for (int x = 0; x < width_; ++x) row[x] = static_cast<std::uint8_t>(x + y + index * 4);
    }
    for (int plane = 1; plane < 3; ++plane) {
      for (int y = 0; y < height_ / 2; ++y) {
        std::memset(picture_->data[plane] + y * picture_->linesize[plane], plane == 1 ? 96 : 160,
                    width_ / 2);
      }
    }
    picture_->pts = index;
    return encode(video_.get(), videoStream_, picture_.get());
  }

  bool writeSound() {
    const auto& ff = FFmpegLibrary::api();
    ffmpeg::Frame sound(ff.av_frame_alloc());
    sound->format = AV_SAMPLE_FMT_FLTP;
    sound->sample_rate = kSampleRate;
    // An encoder with a frame size of 0 takes blocks of any length, so 1024 is used then.
    sound->nb_samples = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    ff.av_channel_layout_default(&sound->ch_layout, 1);
    if (!ok(ff.av_frame_get_buffer(sound.get(), 0), "sound")) return false;
    auto* samples = reinterpret_cast<float*>(sound->data[0]);
    for (int i = 0; i < sound->nb_samples; ++i) {
      // The phase follows the running sample count, not the block's own index, so the tone goes on
      // without a jump between blocks.
      samples[i] =
          0.2f * static_cast<float>(std::sin(2 * M_PI * 440 *
                                             static_cast<double>(audioSamples_ + i) / kSampleRate));
    }
    // The block is stamped with its first sample, before the count moves on.
    sound->pts = audioSamples_;
    audioSamples_ += sound->nb_samples;
    return encode(audio_.get(), audioStream_, sound.get());
  }

  bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    const auto& ff = FFmpegLibrary::api();
    if (!ok(ff.avcodec_send_frame(codec, frame), "encoding")) return false;
    ffmpeg::Packet packet(ff.av_packet_alloc());
    for (;;) {
      const int received = ff.avcodec_receive_packet(codec, packet.get());
      // Neither is a failure: the encoder wants more input, or it has been emptied after the null
      // frame.
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
      if (!ok(received, "encoding")) return false;
      // Without it the last picture gets no time and the clip reads one frame short.
      if (packet->duration == 0 && codec == video_.get()) packet->duration = 1;
      // Writing the header may change a stream's time base. With 1/15 in the encoder and 1/15360
      // in the stream, timestamp 1 becomes 1024.
      ff.av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // The muxer takes over the packet's data and leaves the packet blank for the next round. It
      // also orders the two streams by time, which matters because the pictures are all sent
      // before the sound.
      if (!ok(ff.av_interleaved_write_frame(output_.get(), packet.get()), "writing")) return false;
    }
  }

  const int frames_;
  const int width_;
  const int height_;
  std::string error_;
  ffmpeg::Output output_;
  ffmpeg::Codec video_;
  ffmpeg::Codec audio_;
  // Both streams belong to output_ and are valid only as long as it lives.
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  ffmpeg::Frame picture_;
  std::int64_t audioSamples_ = 0;
};

}  // namespace

std::string CameraClipWriter::write(const std::string& path, double seconds, int width,
                                    int height) {
  // Clamping does not remove NaN, and rounding it gives no defined number. An infinite length also
  // becomes 0, hence a single picture rather than ten minutes.
  if (!std::isfinite(seconds)) seconds = 0;
  return ClipEncoder(seconds, width, height).write(path);
}
