/*
 * Converts whole files between WAV and AMR, in both directions. Towards AMR, the WAV header is
 * walked up to the samples, which go straight to the encoder if they are 8000 Hz mono and through
 * FFmpeg's resampler otherwise. Towards WAV, frames are decoded one at a time and the header is
 * filled in last. Both entry points load the speech codec before using it and return the number of
 * frames, so 0 means a failure or input without one full frame.
 */
#include "plugins/media/audio/AmrWavCodec.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/media/FFmpegLibrary.h"
#include "platform/media/SpeechCodecLibrary.h"

namespace amrwav {

namespace {

// Bits per second, indexed by the mode number found in a frame's header byte.
constexpr std::array<unsigned, 8> kModeRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
constexpr int kEncodeMode = 7;  // MR122
constexpr std::uint32_t kAmrRate = 8000;
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr std::uint16_t kMaxChannels = 8;
// The lowest accepted rate also sizes the resampler's output buffer, so lowering it makes that
// buffer grow.
constexpr std::uint32_t kMinRate = 1000;
constexpr std::uint32_t kMaxRate = 384'000;
constexpr std::size_t kBlockFrames = 4096;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

const SpeechCodecLibrary& codec() {
  return SpeechCodecLibrary::api();
}

std::uint16_t le16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}
// The bytes are widened before the shift, because a top byte of 0x80 or more would otherwise be
// shifted into the sign bit of an int.
std::uint32_t le32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}
void put16(std::uint8_t* out, std::uint16_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
}
void put32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Collects 8000 Hz mono samples into frames and writes each as one mode 7 AMR frame.
class FrameEncoder {
 public:
  // The 0 turns discontinuous transmission off, so silence is encoded as ordinary speech frames
  // too. The file is borrowed and must outlive the encoder.
  explicit FrameEncoder(std::FILE* amr) : amr_(amr), state_(codec().Encoder_Interface_init(0)) {}
  ~FrameEncoder() { codec().Encoder_Interface_exit(state_); }
  // A copy would release the same codec state twice.
  FrameEncoder(const FrameEncoder&) = delete;
  FrameEncoder& operator=(const FrameEncoder&) = delete;

  // Accepts blocks of any length: what does not fill a frame stays in pending_ for the next call.
  void push(const std::int16_t* samples, std::size_t count) {
    while (count > 0) {
      const std::size_t take = std::min(count, kFrameSamples - filled_);
      std::memcpy(pending_.data() + filled_, samples, take * sizeof(std::int16_t));
      filled_ += take;
      samples += take;
      count -= take;
      if (filled_ == kFrameSamples) encode();
    }
  }
  int frames() const { return frames_; }

 private:
  void encode() {
    std::array<std::uint8_t, kMaxFrameBytes> frame{};
    const int bytes = codec().Encoder_Interface_Encode(state_, static_cast<Mode>(kEncodeMode),
                                                       pending_.data(), frame.data(), 0);
    // Reset even when the encoder fails: that frame is dropped and push() goes on, where a buffer
    // left full would take no more samples and keep push() looping.
    filled_ = 0;
    if (bytes <= 0 || static_cast<std::size_t>(bytes) > frame.size()) return;
    std::fwrite(frame.data(), 1, static_cast<std::size_t>(bytes), amr_);
    ++frames_;
  }

  std::FILE* amr_;
  void* state_;
  std::array<std::int16_t, kFrameSamples> pending_{};
  std::size_t filled_ = 0;
  int frames_ = 0;
};

// Any rate and channel count down to 8000 Hz mono; a last part of a frame is dropped.
bool resampleAndEncode(std::FILE* wav, const WavFormat& format, FrameEncoder& encoder) {
  const FFmpegLibrary* av = FFmpegLibrary::load();
  if (av == nullptr) return false;
  AVChannelLayout in{};
  AVChannelLayout out{};
  av->av_channel_layout_default(&in, format.channels);
  av->av_channel_layout_default(&out, 1);
  SwrContext* raw = nullptr;
  if (av->swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, kAmrRate, &in, AV_SAMPLE_FMT_S16,
                              static_cast<int>(format.rate), 0, nullptr) < 0 ||
      av->swr_init(raw) < 0) {
    // The context has no owner yet at this point, so it is freed by hand.
    av->swr_free(&raw);
    return false;
  }
  std::unique_ptr<SwrContext, void (*)(SwrContext*)> resampler(
      raw, [](SwrContext* context) { FFmpegLibrary::api().swr_free(&context); });
  std::vector<std::int16_t> input(kBlockFrames * format.channels);
  // Worst case is the lowest rate: 4096 frames at 1000 Hz become 32768 samples at 8000 Hz, and 256
  // more leave room for samples the resampler held back, 33024 in all.
  const std::size_t outCapacity = kBlockFrames * kAmrRate / kMinRate + 256;
  std::vector<std::int16_t> output(outCapacity);
  for (;;) {
    // One item is a sample for every channel, so a cut-off group at the end of the file is not
    // counted.
    const std::size_t frames =
        std::fread(input.data(), sizeof(std::int16_t) * format.channels, kBlockFrames, wav);
    const auto* source = reinterpret_cast<const std::uint8_t*>(input.data());
    auto* target = reinterpret_cast<std::uint8_t*>(output.data());
    // At the end of the input a null source makes the resampler hand out the samples it still
    // holds; that last output is pushed before the loop ends.
    const int made = av->swr_convert(resampler.get(), &target, static_cast<int>(outCapacity),
                                     frames == 0 ? nullptr : &source, static_cast<int>(frames));
    if (made > 0) encoder.push(output.data(), static_cast<std::size_t>(made));
    if (frames == 0 || made < 0) return true;
  }
}

}  // namespace

// Size of a frame including its header byte: 50 frames a second, bits rounded to whole bytes. Mode
// 7 gives 12200 / 50 = 244 bits, 30.5 bytes, rounded to 31, plus 1 is 32; mode 0 gives 13. Modes
// outside the table give 0, which the reader takes as a failure.
std::size_t amrFrameBytes(unsigned mode) {
  if (mode >= kModeRates.size()) return 0;
  return static_cast<std::size_t>(kModeRates[mode] / 50.0 * 0.125 + 0.5) + 1;
}

// Leaves the file at the first sample. The format is filled in only if a "fmt " chunk comes before
// "data"; the caller checks the values.
bool skipWavHeaderToData(std::FILE* wav, WavFormat& format) {
  std::array<std::uint8_t, 12> riff{};
  if (std::fread(riff.data(), 1, riff.size(), wav) != riff.size()) return false;
  for (;;) {
    std::array<std::uint8_t, 8> chunk{};
    if (std::fread(chunk.data(), 1, chunk.size(), wav) != chunk.size()) return false;
    const std::uint32_t size = le32(chunk.data() + 4);
    if (std::memcmp(chunk.data(), "data", 4) == 0) return true;
    // Chunks are padded to an even size; the pad byte is not counted in the size.
    auto skip = static_cast<std::int64_t>(size) + (size & 1U);
    if (std::memcmp(chunk.data(), "fmt ", 4) == 0 && size >= 16) {
      std::array<std::uint8_t, 26> body{};
      // 26 bytes reach just past the first two bytes of the sub-format. A size of 18 reads 16 and
      // skips 2; a size of 40 reads 26 and skips 14.
      const std::size_t wanted = size >= 26 ? 26 : 16;
      if (std::fread(body.data(), 1, wanted, wav) != wanted) return false;
      skip -= static_cast<std::int64_t>(wanted);
      format.tag = le16(body.data());
      format.channels = le16(body.data() + 2);
      format.rate = le32(body.data() + 4);
      format.bits = le16(body.data() + 14);
      // WAVE_FORMAT_EXTENSIBLE keeps the real tag at the start of its sub-format.
      if (format.tag == kExtensible && wanted == 26) format.tag = le16(body.data() + 24);
    }
    if (fseeko(wav, skip, SEEK_CUR) != 0) return false;
  }
}

// All or nothing: a short last frame counts as the end, so the encoder is given full frames only.
std::size_t readMonoPcmFrame(std::int16_t* samples, std::FILE* wav) {
  return std::fread(samples, sizeof(std::int16_t), kFrameSamples, wav) == kFrameSamples
             ? kFrameSamples
             : 0;
}

void writeMonoWavHeader(std::FILE* wav, std::uint32_t frames) {
  const std::uint32_t dataBytes = frames * kFrameSamples * 2;
  std::array<std::uint8_t, kWavHeaderBytes> header{};
  std::memcpy(header.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes. The format chunk here is 20 bytes long, not
  // 16, which puts "data" at offset 40 and the samples at 48, hence 48 - 8 = 40 plus the data.
  put32(header.data() + 4, dataBytes + 40);
  std::memcpy(header.data() + 8, "WAVEfmt ", 8);
  put32(header.data() + 16, 20);
  put16(header.data() + 20, 1);
  put16(header.data() + 22, 1);
  put32(header.data() + 24, kAmrRate);
  put32(header.data() + 28, kAmrRate * 2);
  put16(header.data() + 32, 2);
  put16(header.data() + 34, 16);
  std::memcpy(header.data() + 40, "data", 4);
  put32(header.data() + 44, dataBytes);
  std::fwrite(header.data(), 1, header.size(), wav);
}

// Sets the length and header that the later reads rely on. The mode sits in bits 3 to 6 of the
// header byte: 0x3C gives 7, so 32 bytes, of which 31 are still to be read.
int readFirstAmrFrame(std::FILE* amr, std::uint8_t* frame, std::size_t& length,
                      std::uint8_t& header) {
  const int byte = std::fgetc(amr);
  if (byte == EOF) return 0;
  header = static_cast<std::uint8_t>(byte);
  length = amrFrameBytes((header >> 3) & 0x0F);
  if (length == 0) return 0;
  frame[0] = header;
  return std::fread(frame + 1, 1, length - 1, amr) == length - 1 ? 1 : 0;
}

// Skips bytes until one equals the first frame's header. The same header means the same mode,
// which is why the first frame's length can be reused.
int readNextAmrFrame(std::FILE* amr, std::uint8_t* frame, std::size_t length, std::uint8_t header) {
  if (length == 0 || length > kMaxFrameBytes) return 0;
  for (;;) {
    const int byte = std::fgetc(amr);
    if (byte == EOF) return 0;
    if (static_cast<std::uint8_t>(byte) == header) break;
  }
  frame[0] = header;
  return std::fread(frame + 1, 1, length - 1, amr) == length - 1 ? 1 : 0;
}

int wavFileToAmrFile(const char* wavPath, const char* amrPath) {
  if (SpeechCodecLibrary::load() == nullptr) return 0;
  const File wav(std::fopen(wavPath, "rb"));
  if (wav == nullptr) return 0;
  const File amr(std::fopen(amrPath, "wb"));
  if (amr == nullptr) return 0;
  std::fwrite(kAmrMagic, 1, kAmrMagicBytes, amr.get());
  WavFormat format;
  if (!skipWavHeaderToData(wav.get(), format)) return 0;
  // Only 16-bit PCM passes. The channel and rate limits must hold before resampling, since its
  // buffers are sized from them.
  if (format.tag != 1 || format.bits != 16 || format.channels == 0 ||
      format.channels > kMaxChannels || format.rate < kMinRate || format.rate > kMaxRate) {
    return 0;
  }
  FrameEncoder encoder(amr.get());
  if (format.rate == kAmrRate && format.channels == 1) {
    std::array<std::int16_t, kFrameSamples> samples{};
    while (readMonoPcmFrame(samples.data(), wav.get()) == kFrameSamples) {
      encoder.push(samples.data(), samples.size());
    }
  } else if (!resampleAndEncode(wav.get(), format, encoder)) {
    return 0;
  }
  return encoder.frames();
}

int amrFileToWavFile(const char* amrPath, const char* wavPath) {
  if (SpeechCodecLibrary::load() == nullptr) return 0;
  const File amr(std::fopen(amrPath, "rb"));
  if (amr == nullptr) return 0;
  std::array<char, kAmrMagicBytes> magic{};
  // Checked before the output is opened, so input that is not AMR leaves an existing WAV file
  // untouched.
  if (std::fread(magic.data(), 1, magic.size(), amr.get()) != magic.size() ||
      std::memcmp(magic.data(), kAmrMagic, kAmrMagicBytes) != 0) {
    return 0;
  }
  const File wav(std::fopen(wavPath, "wb"));
  if (wav == nullptr) return 0;
  // A placeholder that reserves the header's space, so the samples land where they belong before
  // the count is known.
  writeMonoWavHeader(wav.get(), 0);
  void* decoder = codec().Decoder_Interface_init();
  std::array<std::uint8_t, kMaxFrameBytes> frame{};
  std::array<std::int16_t, kFrameSamples> samples{};
  std::size_t length = 0;
  std::uint8_t header = 0;
  std::uint32_t count = 0;
  if (readFirstAmrFrame(amr.get(), frame.data(), length, header) != 0) {
    do {
      codec().Decoder_Interface_Decode(decoder, frame.data(), samples.data(), 0);
      std::fwrite(samples.data(), sizeof(std::int16_t), samples.size(), wav.get());
      ++count;
      frame.fill(0);
      samples.fill(0);
    } while (readNextAmrFrame(amr.get(), frame.data(), length, header) != 0);
  }
  codec().Decoder_Interface_exit(decoder);
  // The header is written again now that the frame count is known.
  std::fflush(wav.get());
  // The header has a fixed size, so the second write covers exactly the first and leaves the
  // samples alone.
  if (std::fseek(wav.get(), 0, SEEK_SET) == 0) writeMonoWavHeader(wav.get(), count);
  return static_cast<int>(count);
}

}  // namespace amrwav
