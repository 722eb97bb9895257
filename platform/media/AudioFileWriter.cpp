/*
 * Writes PCM straight behind a header, or encodes it to AAC packets that are framed one by one.
 * `open` checks the format, creates the file and prepares either the header or the encoder.
 * `write` then appends samples, or collects them in `pending_` until the encoder has a full frame.
 * `finish` rewrites the PCM header with the real sizes, or flushes the encoder, and closes the
 * file; after that `write` refuses.
 */
#include "platform/media/AudioFileWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

// The position in this table goes into the ADTS header as the rate's code, so the order matters:
// 44100 is code 4.
constexpr std::array<int, 13> kAdtsRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                            22050, 16000, 12000, 11025, 8000,  7350};
constexpr std::int64_t kAacBitRate = 128'000;
constexpr std::size_t kWavHeaderBytes = 44;
constexpr std::size_t kAdtsHeaderBytes = 7;

// Appends the lowest byte first: 0x1234 in two bytes becomes 34 12. WAV fields use this, CAF
// fields use `putBE`, which gives 12 34.
void putLE(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void putBE(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void putText(std::vector<std::uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + std::strlen(text));
}

int adtsRateIndex(int rate) {
  for (std::size_t i = 0; i < kAdtsRates.size(); ++i) {
    if (kAdtsRates[i] == rate) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::unique_ptr<AudioFileWriter> AudioFileWriter::open(const std::string& path, Container container,
                                                       int rate, int channels, std::string& error) {
  // The format is checked before the file is opened, because opening with "wb" would already have
  // emptied an existing file.
  if (rate <= 0 || rate > 384'000 || channels < 1 || channels > 2) {
    error = "unsupported sample rate or channel count";
    return nullptr;
  }
  if (container == Container::adts && adtsRateIndex(rate) < 0) {
    error = "AAC does not take the sample rate " + std::to_string(rate);
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot create " + path;
    return nullptr;
  }
  // From here the writer owns the file: on a failure below, its destructor closes it. The file
  // itself stays on disk.
  std::unique_ptr<AudioFileWriter> writer(new AudioFileWriter(file, container, rate, channels));
  if (container == Container::adts ? !writer->openEncoder(error) : !writer->writeHeader()) {
    // `openEncoder` leaves no message when an allocation fails, and `writeHeader` never gives one.
    if (error.empty()) error = "cannot write " + path;
    return nullptr;
  }
  return writer;
}

AudioFileWriter::AudioFileWriter(std::FILE* file, Container container, int rate, int channels)
    : file_(file), container_(container), rate_(rate), channels_(channels) {}

AudioFileWriter::~AudioFileWriter() {
  finish();
}

// Runs once in `open` with sizes still unknown and again in `finish`. Both passes must give the
// same length (44 bytes for WAV, kCafDataOffset for CAF), or the second would overwrite samples or
// leave a gap.
bool AudioFileWriter::writeHeader() {
  std::vector<std::uint8_t> header;
  const auto blockAlign = static_cast<std::uint64_t>(channels_ * 2);
  if (container_ == Container::wav) {
    putText(header, "RIFF");
    // Counts what follows the first 8 bytes: the other 36 header bytes and the samples. One second
    // of 44100 Hz stereo is 176400 data bytes, so 176436 here. Sizes beyond 32 bits are capped
    // rather than wrapped.
    putLE(header, std::min<std::uint64_t>(dataBytes_ + 36, UINT32_MAX), 4);
    putText(header, "WAVEfmt ");
    putLE(header, 16, 4);
    putLE(header, 1, 2);
    putLE(header, static_cast<std::uint64_t>(channels_), 2);
    putLE(header, static_cast<std::uint64_t>(rate_), 4);
    putLE(header, static_cast<std::uint64_t>(rate_) * blockAlign, 4);
    putLE(header, blockAlign, 2);
    putLE(header, 16, 2);
    putText(header, "data");
    putLE(header, std::min<std::uint64_t>(dataBytes_, UINT32_MAX), 4);
  } else {
    putText(header, "caff");
    putBE(header, 1, 2);
    putBE(header, 0, 2);
    putText(header, "desc");
    // The size of the fields that follow: 8 bytes for the rate and six fields of 4.
    putBE(header, 32, 8);
    putBE(header, std::bit_cast<std::uint64_t>(static_cast<double>(rate_)), 8);
    putText(header, "lpcm");
    putBE(header, 2, 4);  // little-endian integers
    putBE(header, blockAlign, 4);
    putBE(header, 1, 4);
    putBE(header, static_cast<std::uint64_t>(channels_), 4);
    putBE(header, 16, 4);
    // The "free" chunk pads the header so that the samples start at kCafDataOffset; the data
    // chunk's size stays -1 (unknown) until `finish`.
    const std::size_t freeBytes = kCafDataOffset - header.size() - 12 - 16;
    // The header holds 52 bytes so far; 12 go to this chunk's own header and 16 to the data
    // chunk's header and edit count, which leaves 4016 bytes of padding.
    putText(header, "free");
    putBE(header, freeBytes, 8);
    header.resize(header.size() + freeBytes, 0);
    putText(header, "data");
    // The size includes the 4 bytes of the edit count. The real value appears only once
    // `finished_` is set.
    putBE(header, finished_ ? dataBytes_ + 4 : UINT64_MAX, 8);
    putBE(header, 0, 4);  // edit count
  }
  // Ends at the end of the file, so the next `write` appends behind the header.
  return std::fseek(file_, 0, SEEK_SET) == 0 &&
         std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
         std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
}

bool AudioFileWriter::openEncoder(std::string& error) {
  std::string missing;
  const FFmpegLibrary* av = FFmpegLibrary::load(&missing);
  if (av == nullptr) {
    error = missing;
    return false;
  }
  ffmpeg::quietLogs();
  const AVCodec* codec = av->avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) {
    error = "no AAC encoder";
    return false;
  }
  encoder_.reset(av->avcodec_alloc_context3(codec));
  frame_.reset(av->av_frame_alloc());
  packet_.reset(av->av_packet_alloc());
  if (encoder_ == nullptr || frame_ == nullptr || packet_ == nullptr) return false;
  // Planar floats, one plane per channel; `encodePending` fills its frames in this layout.
  encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  encoder_->sample_rate = rate_;
  encoder_->bit_rate = kAacBitRate;
  // One tick is one sample frame, which is how `nextPts_` counts.
  encoder_->time_base = {1, rate_};
  av->av_channel_layout_default(&encoder_->ch_layout, channels_);
  if (av->avcodec_open2(encoder_.get(), codec, nullptr) < 0) {
    error = "cannot open the AAC encoder";
    return false;
  }
  return true;
}

bool AudioFileWriter::write(const std::int16_t* samples, std::size_t frames) {
  if (finished_) return false;
  if (container_ != Container::adts) {
    const std::size_t values = frames * static_cast<std::size_t>(channels_);
    if (std::fwrite(samples, sizeof(std::int16_t), values, file_) != values) return false;
    dataBytes_ += values * sizeof(std::int16_t);
    return std::fflush(file_) == 0;
  }
  for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels_); ++i) {
    // Scales to -1...1: -32768 becomes -1 and 16384 becomes 0.5.
    pending_.push_back(static_cast<float>(samples[i]) / 32768.0F);
  }
  // Success does not mean that new bytes are in the file: samples may still wait in `pending_` or
  // inside the encoder.
  return encodePending(false) && std::fflush(file_) == 0;
}

// Encodes whole encoder frames and keeps the rest; `last` also sends a short final frame. With
// stereo and 1024-sample frames, 5000 pending values give two frames (4096 values) and leave 904,
// which `last` sends as a frame of 452.
bool AudioFileWriter::encodePending(bool last) {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  const auto frameSize =
      static_cast<std::size_t>(encoder_->frame_size > 0 ? encoder_->frame_size : 1024);
  const auto channels = static_cast<std::size_t>(channels_);
  std::size_t used = 0;
  while (pending_.size() - used >= frameSize * channels || (last && pending_.size() > used)) {
    const std::size_t frames = std::min(frameSize, (pending_.size() - used) / channels);
    // The unref drops the previous buffer and resets the fields, so format, rate, count and layout
    // are set anew before a buffer is requested.
    av.av_frame_unref(frame_.get());
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = rate_;
    frame_->nb_samples = static_cast<int>(frames);
    av.av_channel_layout_default(&frame_->ch_layout, channels_);
    if (av.av_frame_get_buffer(frame_.get(), 0) < 0) return false;
    for (std::size_t c = 0; c < channels; ++c) {
      auto* plane = reinterpret_cast<float*>(frame_->data[c]);
      for (std::size_t i = 0; i < frames; ++i) plane[i] = pending_[used + i * channels + c];
    }
    frame_->pts = nextPts_;
    nextPts_ += static_cast<std::int64_t>(frames);
    used += frames * channels;
    // Packets are taken out after every frame, since an encoder with a full output refuses more
    // input.
    if (av.avcodec_send_frame(encoder_.get(), frame_.get()) < 0 || !drain()) return false;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
  return true;
}

bool AudioFileWriter::drain() {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  const int rateIndex = adtsRateIndex(rate_);
  while (av.avcodec_receive_packet(encoder_.get(), packet_.get()) >= 0) {
    // The frame length includes the 7 header bytes and is split over three of them. A 300-byte
    // packet gives 307: high bits 0, middle byte 38, low bits 3, making the sixth byte 0x7F. For
    // 44100 Hz stereo the third byte is 0x50.
    const std::size_t length = kAdtsHeaderBytes + static_cast<std::size_t>(packet_->size);
    // MPEG-4 AAC LC, no CRC, one raw data block, buffer fullness "variable".
    const std::array<std::uint8_t, kAdtsHeaderBytes> header = {
        0xFF,
        0xF1,
        static_cast<std::uint8_t>((1 << 6) | (rateIndex << 2) | ((channels_ >> 2) & 1)),
        static_cast<std::uint8_t>(((channels_ & 3) << 6) | ((length >> 11) & 3)),
        static_cast<std::uint8_t>((length >> 3) & 0xFF),
        static_cast<std::uint8_t>(((length & 7) << 5) | 0x1F),
        0xFC};
    const bool written = std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
                         std::fwrite(packet_->data, 1, static_cast<std::size_t>(packet_->size),
                                     file_) == static_cast<std::size_t>(packet_->size);
    dataBytes_ += length;
    // Released before the result is checked, so a failed write does not keep the packet's data.
    av.av_packet_unref(packet_.get());
    if (!written) return false;
  }
  return true;
}

bool AudioFileWriter::finish() {
  // The destructor calls this again after an explicit `finish`, when the file is already closed.
  if (finished_) return true;
  bool ok = true;
  if (container_ == Container::adts) {
    // The order matters: the short last frame goes in first, then the null frame that tells the
    // encoder to flush, then the held-back packets come out.
    ok = encoder_ != nullptr && encodePending(true) &&
         FFmpegLibrary::api().avcodec_send_frame(encoder_.get(), nullptr) >= 0 && drain();
    finished_ = true;
  } else {
    // Set first because `writeHeader` reads it to choose the final CAF size.
    finished_ = true;
    ok = writeHeader();
  }
  // The close comes first in the expression so that it happens even after an earlier failure.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}
