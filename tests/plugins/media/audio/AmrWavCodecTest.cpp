/*
 * Checks the AMR and WAV conversions in both directions on files built in memory, so that expected
 * frame counts and file sizes follow from plain arithmetic. A generated tone is wrapped in a WAV
 * header, written to the fixture's temporary folder and converted, and the result is read back as
 * raw bytes. The numbers hang together: 160 samples at 8 kHz are one 20 ms frame, stored as 32
 * bytes in AMR mode 7 and as 320 bytes of 16-bit PCM. Malformed inputs pin how many frames
 * survive.
 */
#include "plugins/media/audio/AmrWavCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "plugins/media/audio/VoiceConverter.h"
#include "tests/platform/media/TestClip.h"

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The copy needs no alignment at `at`, but takes the bytes in host order, so the value is right
  // on a little-endian machine.
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void putLE(std::string& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A PCM WAV file: `extra` chunks go between "fmt " and "data".
std::string wavBytes(const std::vector<std::int16_t>& samples, int rate, int channels,
                     int bits = 16, const std::string& extra = "") {
  // Samples are copied as 16-bit values whatever `bits` says. That argument changes only header
  // fields, which is enough for the 8-bit case.
  std::string data(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data header make 36, before extra chunks and samples.
  putLE(out, static_cast<std::uint32_t>(36 + extra.size() + data.size()), 4);
  out += "WAVEfmt ";
  putLE(out, 16, 4);
  putLE(out, 1, 2);
  putLE(out, static_cast<std::uint32_t>(channels), 2);
  putLE(out, static_cast<std::uint32_t>(rate), 4);
  putLE(out, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
  putLE(out, static_cast<std::uint32_t>(channels * bits / 8), 2);
  putLE(out, static_cast<std::uint32_t>(bits), 2);
  out += extra + "data";
  putLE(out, static_cast<std::uint32_t>(data.size()), 4);
  return out + data;
}

std::vector<std::int16_t> tone(double frequency, int rate, int channels, double seconds) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < static_cast<int>(rate * seconds); ++i) {
    const auto value = static_cast<std::int16_t>(
        std::lrint(12000 * std::sin(2 * std::numbers::pi * frequency * i / rate)));
    // Every channel gets the same value, so reducing stereo to mono leaves the same tone.
    for (int c = 0; c < channels; ++c) samples.push_back(value);
  }
  return samples;
}

double rms(const std::int16_t* samples, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return count == 0 ? 0 : std::sqrt(sum / static_cast<double>(count));
}

class AmrWavCodecTest : public testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path reaches a converter.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }
  int toAmr(const fs::path& wav, const std::string& name = "out.amr") {
    return amrwav::wavFileToAmrFile(wav.c_str(), (folder_ / name).c_str());
  }

  TempFolder folder_;
};

TEST_F(AmrWavCodecTest, FrameSizesFollowTheModeRates) {
  // Sizes include the frame's one header byte. Modes 8 to 15 must give 0, which marks them as
  // having no speech frame to read.
  const std::size_t expected[] = {13, 14, 16, 18, 20, 21, 27, 32};
  for (unsigned mode = 0; mode < 16; ++mode) {
    EXPECT_EQ(amrwav::amrFrameBytes(mode), mode < 8 ? expected[mode] : 0U) << mode;
  }
}

TEST_F(AmrWavCodecTest, WavToAmrWritesWholeMode7FramesOnly) {
  struct Case {
    const char* name;
    std::string wav;
    int frames;
  };
  const std::vector<std::int16_t> twoSeconds = tone(1000, 8000, 1, 2);
  const std::vector<std::int16_t> halfFrame(500, 100);
  // Frames are samples at 8 kHz divided by 160, rounded down: 500 samples give 3 frames with 20
  // left over, and one second of 16 kHz stereo becomes 8000 samples, so 50. The LIST string needs
  // its explicit length of 12 because it contains NUL bytes. Cutting at 36 keeps the RIFF and fmt
  // parts and drops the data header.
  const Case cases[] = {
      {"2 s at 8 kHz", wavBytes(twoSeconds, 8000, 1), 100},
      {"500 samples: the last 20 dropped", wavBytes(halfFrame, 8000, 1), 3},
      {"an odd chunk is skipped with its pad byte",
       wavBytes(twoSeconds, 8000, 1, 16, std::string("LIST\x03\0\0\0abc\0", 12)), 100},
      {"1 s at 16 kHz stereo is resampled", wavBytes(tone(1000, 16000, 2, 1), 16000, 2), 50},
      {"8-bit samples", wavBytes(halfFrame, 8000, 1, 8), 0},
      {"no data chunk", wavBytes({}, 8000, 1).substr(0, 36), 0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(toAmr(write("in.wav", test.wav)), test.frames) << test.name;
    const std::string amr = bytesOf(folder_ / "out.amr");
    EXPECT_EQ(amr.substr(0, 6), "#!AMR\n") << test.name;
    // Input that yields no frames still leaves a file holding just the 6-byte magic, so one size
    // formula covers every case.
    EXPECT_EQ(amr.size(), 6U + 32U * static_cast<std::size_t>(test.frames)) << test.name;
  }
  EXPECT_EQ(amrwav::wavFileToAmrFile((folder_ / "none.wav").c_str(), (folder_ / "x.amr").c_str()),
            0);
}

TEST_F(AmrWavCodecTest, AmrToWavWritesTheHeaderWithTheFinalCount) {
  ASSERT_EQ(toAmr(write("in.wav", wavBytes(tone(1000, 8000, 1, 1), 8000, 1))), 50);
  const fs::path wav = folder_ / "back.wav";
  EXPECT_EQ(amrwav::amrFileToWavFile((folder_ / "out.amr").c_str(), wav.c_str()), 50);
  const std::string bytes = bytesOf(wav);
  // The header written here is 48 bytes, 4 more than the one wavBytes builds, so the data size
  // sits at offset 44. The RIFF size is 48 + 16000 - 8 = 16040.
  ASSERT_EQ(bytes.size(), 48U + 50U * 320U);
  EXPECT_EQ(le32At(bytes, 4), 16040U);
  EXPECT_EQ(le32At(bytes, 44), 16000U);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(40, 4), "data");

  // The tone keeps its energy through the speech coder.
  std::vector<std::int16_t> samples(50 * 160);
  std::memcpy(samples.data(), bytes.data() + 48, samples.size() * 2);
  // The first 1600 samples (0.2 s) are left out on both sides, so the coder's delay and start-up
  // don't count. The codec is lossy, hence a ratio of energies with a wide margin instead of a
  // sample comparison.
  const double in = rms(tone(1000, 8000, 1, 1).data() + 1600, 6400);
  EXPECT_NEAR(rms(samples.data() + 1600, 6400) / in, 1.0, 0.35);
}

TEST_F(AmrWavCodecTest, AmrReadersStayInsideTheFrameAndTheFile) {
  // 0.1 s is 800 samples, so there are 5 frames and 160 bytes after the magic.
  ASSERT_EQ(toAmr(write("in.wav", wavBytes(tone(500, 8000, 1, 0.1), 8000, 1))), 5);
  const std::string frames = bytesOf(folder_ / "out.amr").substr(6);
  const char header = frames[0];
  std::string other = frames.substr(0, 32);
  other[0] = static_cast<char>(0x04);  // mode 0: not the first frame's header byte
  struct Case {
    const char* name;
    std::string amr;
    int frames;
  };
  // The first frame's header byte decides which later frames count. The foreign mode 0 frame is 13
  // bytes, one header and 12 of filling. Cutting at 150 bytes leaves 4 whole frames (128 bytes)
  // and 22 bytes of a fifth. The byte 0x7c carries mode 15, whose size is 0, so nothing after it
  // is read.
  const Case cases[] = {
      {"magic only", "#!AMR\n", 0},
      {"no magic", "#!AMX\n" + frames, 0},
      {"bytes between frames are passed over",
       "#!AMR\n" + frames.substr(0, 64) + "zz\x01" + frames.substr(64), 5},
      {"a frame with another header byte is skipped",
       "#!AMR\n" + frames.substr(0, 32) + std::string(1, '\x04') + std::string(12, 'q') +
           frames.substr(32),
       5},
      {"a cut last frame is lost", "#!AMR\n" + frames.substr(0, 150), 4},
      {"mode 15 first", "#!AMR\n" + std::string(1, '\x7c') + frames, 0},
  };
  for (const Case& test : cases) {
    const fs::path wav = folder_ / "out.wav";
    EXPECT_EQ(amrwav::amrFileToWavFile(write("in.amr", test.amr).c_str(), wav.c_str()), test.frames)
        << test.name;
    // An output file is optional when nothing was decoded, but if there is one, its size must
    // match the frame count.
    if (fs::exists(wav)) {
      EXPECT_EQ(fs::file_size(wav), 48U + 320U * static_cast<std::size_t>(test.frames))
          << test.name;
    }
    // Removed so that the next case can't be measured against this one's output.
    fs::remove(wav);
  }
  // The mode sits in bits 3 to 6 of the header byte, so mode 7 shows as 0x38 under the mask.
  EXPECT_EQ(header & 0x78, 7 << 3);
  EXPECT_EQ(VoiceConverter::amrToWav_wavSavePath(write("m.amr", "#!AMR\n").string(),
                                                 (folder_ / "m.wav").string()),
            0);
}

TEST_F(AmrWavCodecTest, PathsAreUtf8) {
  // 0.2 s gives 1600 samples and so 10 frames. The two wrapper calls answer differently: wavToAmr
  // returns the frame count, amrToWav returns 1 for success.
  const fs::path wav = write("语音 é.wav", wavBytes(tone(1000, 8000, 1, 0.2), 8000, 1));
  EXPECT_EQ(VoiceConverter::wavToAmr_amrSavePath(wav.string(), (folder_ / "语音.amr").string()),
            10);
  EXPECT_EQ(VoiceConverter::amrToWav_wavSavePath((folder_ / "语音.amr").string(),
                                                 (folder_ / "回.wav").string()),
            1);
}

}  // namespace
