/*
 * Records from a microphone source while the test loop's clock runs, then checks the files written
 * byte by byte. Each test makes a recorder from a file name, whose extension matters to what is
 * accepted, and JSON settings, and then records, runs the loop and stops. The fixture sets the
 * microphone permission and resets the source first, because both are shared beyond a single
 * recorder.
 */
#include "platform/media/AVAudioRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/foundation/DevicePermissions.h"
#include "platform/media/MicrophoneSource.h"
#include "tests/platform/foundation/RunLoopFixture.h"
#include "tests/platform/media/TestClip.h"

namespace {

using Json = nlohmann::ordered_json;

// Reads in binary mode so that no byte is translated; a file that cannot be opened gives an empty
// string.
std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AVAudioRecorderTest : public RunLoopFixture {
 protected:
  void SetUp() override {
    RunLoopFixture::SetUp();
    DevicePermissions::resetForTesting();
    DevicePermissions::current().setStatus("microphone", DevicePermissions::Status::authorized);
    MicrophoneSource::resetForTesting();
  }
  void TearDown() override {
    DevicePermissions::resetForTesting();
    RunLoopFixture::TearDown();
  }
  Ref<AVAudioRecorder> make(const std::string& name, Json settings) {
    return AVAudioRecorder::initWithURL_settings_error((folder_ / name).string(), settings,
                                                       nullptr);
  }
  TempFolder folder_;
};

TEST_F(AVAudioRecorderTest, WavGrowsWithTheClockAndGetsItsSizesAtStop) {
  auto recorder = make("a.wav", Json{{AVSampleRateKey, 8000}, {AVNumberOfChannelsKey, 2}});
  ASSERT_NE(recorder, nullptr);
  ASSERT_TRUE(recorder->record());
  loop().runFor(0.5);
  // Flushed as it goes: half a second is on disk before the stop.
  EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(folder_ / "a.wav")),
              44 + 0.5 * 8000 * 4, 0.1 * 8000 * 4 + 1);
  recorder->pause();
  // Time spent paused adds nothing, and record() then continues the same file: two half seconds
  // make about 32044 bytes, not six seconds' worth.
  loop().runFor(5);
  recorder->record();
  loop().runFor(0.5);
  recorder->stop();
  const std::string bytes = bytesOf(folder_ / "a.wav");
  // One second of four-byte frames, give or take the frame the clock's rounding moves.
  ASSERT_NEAR(static_cast<double>(bytes.size()), 44 + 8000 * 4, 4);
  std::uint32_t dataSize = 0;
  // Bytes 40 to 43 of this header hold the length of the samples, which is everything after byte
  // 44.
  std::memcpy(&dataSize, bytes.data() + 40, 4);
  EXPECT_EQ(dataSize, bytes.size() - 44);
  // The tone is heard: not silence.
  std::int16_t sample = 0;
  // Ten frames in, because a tone may start at zero.
  std::memcpy(&sample, bytes.data() + 44 + 40, 2);
  EXPECT_NE(sample, 0);
  // A stopped recorder does not start again, unlike a paused one.
  EXPECT_FALSE(recorder->record());
}

TEST_F(AVAudioRecorderTest, CafSamplesStartAtByte4096BehindAFreeChunk) {
  auto recorder = make("a.caf", Json{{AVSampleRateKey, 8000},
                                     {AVFormatIDKey, kAudioFormatLinearPCM},
                                     {AVLinearPCMBitDepthKey, 16}});
  ASSERT_NE(recorder, nullptr);
  recorder->record();
  loop().runFor(1);
  recorder->stop();
  const std::string bytes = bytesOf(folder_ / "a.caf");
  // No channel count is given: 16000 bytes for 8000 frames of 16 bits means one channel.
  ASSERT_NEAR(static_cast<double>(bytes.size()), 4096 + 16000, 2);
  EXPECT_EQ(bytes.substr(0, 4), "caff");
  EXPECT_NE(bytes.find("free"), std::string::npos);
  // A CAF data chunk opens with a 4-byte type, an 8-byte size and a 4-byte edit count, 16 bytes in
  // all, so its type must stand at 4080 for samples to begin at 4096.
  EXPECT_EQ(bytes.substr(4096 - 16, 4), "data");
}

TEST_F(AVAudioRecorderTest, SilentWithoutPermissionAndSettingsItCannotRecordAreRefused) {
  // Replaces the permission granted by the fixture. Recording still runs and the file still grows,
  // but each sample is zero.
  DevicePermissions::current().setStatus("microphone", DevicePermissions::Status::notDetermined);
  auto recorder = make("quiet.wav", Json{{AVSampleRateKey, 8000}});
  recorder->record();
  loop().runFor(0.2);
  recorder->stop();
  const std::string bytes = bytesOf(folder_ / "quiet.wav");
  ASSERT_GT(bytes.size(), 44U);
  EXPECT_EQ(bytes.find_first_not_of('\0', 44), std::string::npos);

  Ref<NSError> error;
  // In turn: an extension it does not write, three channels, 24-bit samples, PCM in an AAC file
  // and a rate of zero.
  for (const auto& [name, settings] : std::vector<std::pair<std::string, Json>>{
           {"a.mp3", Json::object()},
           {"b.wav", Json{{AVNumberOfChannelsKey, 3}}},
           {"c.wav", Json{{AVLinearPCMBitDepthKey, 24}}},
           {"d.aac", Json{{AVFormatIDKey, kAudioFormatLinearPCM}}},
           {"e.wav", Json{{AVSampleRateKey, 0}}}}) {
    EXPECT_EQ(
        AVAudioRecorder::initWithURL_settings_error((folder_ / name).string(), settings, &error),
        nullptr)
        << name;
    EXPECT_NE(error, nullptr);
  }
  auto aac = make("f.aac", Json{{AVFormatIDKey, kAudioFormatMPEG4AAC}, {AVSampleRateKey, 12345}});
  ASSERT_NE(aac, nullptr);
  // 12345 Hz is not an AAC rate. The recorder is still created, and the refusal comes from
  // record().
  EXPECT_FALSE(aac->record());
}

}  // namespace
