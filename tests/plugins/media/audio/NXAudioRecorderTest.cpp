/*
 * Drives the recorder through the page-facing "Audio.RecorderExecMethod" call and checks both the
 * answers and the bytes of the recorded files. A test starts a recording, moves the app's clock
 * forward and stops it; the success message carries a page path, which is turned into a system
 * path for inspection. Microphone permission and the audio session are process-wide state, so the
 * fixture resets them before each test and the tests then set the status they need.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/KJPathUtil.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/MediaAsset.h"
#include "platform/media/MicrophoneSource.h"
#include "tests/harness/TestApp.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  // Bytes go through unsigned char first, because a negative char would be sign-extended and set
  // the higher bits of the result.
  for (int i = 0; i < size; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

class NXAudioRecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    DevicePermissions::resetForTesting();
    // Recording is allowed by default; the permission test overrides this status.
    DevicePermissions::current().setStatus("microphone", DevicePermissions::Status::authorized);
    AVAudioSession::resetForTesting();
    MicrophoneSource::resetForTesting();
  }
  void TearDown() override { DevicePermissions::resetForTesting(); }

  void record(const std::string& id, const std::string& callbackId, Json options) {
    app.call("Audio.RecorderExecMethod", Json{"record", Json{id, callbackId, options}});
  }
  void stop(const std::string& id) {
    app.call("Audio.RecorderExecMethod", Json{"stop", Json{id}});
    // The answer may still be queued after the call, so the loop is drained before results are
    // read.
    app.runUntilIdle();
  }
  // Records for `seconds` of clock time and answers the file's system path ("" when none).
  fs::path recordFor(double seconds, Json options) {
    record("r", "done", std::move(options));
    app.advance(seconds);
    stop("r");
    // Results pile up under the same callback id when a test records repeatedly, so the newest is
    // the last one.
    const Json results = app.results("done");
    if (results.empty() || results.back()["status"] != 1) return {};
    return KJPathUtil::h5Path2SysPath_basePath_context(results.back()["message"], "",
                                                       app.context());
  }

  TestApp app{Json{{"Audio", "NXAudio"}}};
};

TEST_F(NXAudioRecorderTest, OptionsChooseFormatRateAndChannels) {
  struct Case {
    Json options;
    const char* extension;
    std::uint32_t rate;
    std::uint32_t channels;
  };
  // Unusable options fall back to WAV, 8000 Hz and one channel. Stereo takes the word "stereo", as
  // the number 2 still gives mono, while the sample rate may be a string of digits.
  const Case cases[] = {
      {Json("not options"), ".wav", 8000, 1},
      {Json{{"format", "ogg"}, {"channels", "mono"}}, ".wav", 8000, 1},
      {Json{{"channels", 2}}, ".wav", 8000, 1},
      {Json{{"channels", "stereo"}, {"samplerate", "16000"}}, ".wav", 16000, 2},
  };
  for (const Case& test : cases) {
    const fs::path file = recordFor(0.5, test.options);
    ASSERT_FALSE(file.empty()) << test.options;
    EXPECT_EQ(file.extension(), test.extension);
    EXPECT_EQ(file.filename().string().rfind("Recorder_", 0), 0U);
    fs::path docs = KJPathUtil::h5Path2SysPath_basePath_context("_doc/", "", app.context());
    // A path ending in a separator has no filename and would not compare equal to a parent_path,
    // so the trailing separator is taken off.
    if (!docs.has_filename()) docs = docs.parent_path();
    EXPECT_EQ(file.parent_path(), docs);
    const std::string bytes = bytesOf(file);
    ASSERT_GE(bytes.size(), 44U);
    EXPECT_EQ(le(bytes, 22, 2), test.channels) << test.options;
    EXPECT_EQ(le(bytes, 24, 4), test.rate) << test.options;
    // Half a second of 16-bit samples: 8000 / 2 * 1 * 2 = 8000 bytes for the defaults, and 16000 /
    // 2 * 2 * 2 = 32000 for stereo at 16 kHz.
    EXPECT_EQ(le(bytes, 40, 4), test.rate / 2 * test.channels * 2) << test.options;
    fs::remove(file);
  }
  // Stopping must leave the shared session in the playback category.
  EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryPlayback);
}

TEST_F(NXAudioRecorderTest, Mp3IsEncodedWhileRecordingAndAmrAtStop) {
  // The format name is matched without regard to case, and the extension comes out in lower case.
  const fs::path mp3 = recordFor(2, Json{{"format", "MP3"}});
  ASSERT_EQ(mp3.extension(), ".mp3");
  // The name with ".caf" appended must not be left beside the finished file; the AMR check below
  // does the same for ".wav".
  EXPECT_FALSE(fs::exists(mp3.string() + ".caf"));
  const Ref<MediaAsset> asset = MediaAsset::assetWithPath(mp3);
  ASSERT_NE(asset, nullptr);
  // Whole MPEG 2.5 frames of 576 samples, LAME's encoder delay (1105 samples) included.
  EXPECT_NEAR(asset->duration(), 2.0 + 1105.0 / 8000, 576.0 / 8000);

  // 1.01 s is 8080 samples: 50 whole frames, with the 80 samples left over dropped.
  const fs::path amr = recordFor(1.01, Json{{"format", "amr"}});
  ASSERT_EQ(amr.extension(), ".amr");
  EXPECT_EQ(fs::file_size(amr), 6U + 50U * 32U);
  EXPECT_FALSE(fs::exists(amr.string() + ".wav"));

  const fs::path aac = recordFor(1, Json{{"format", "aac"}, {"samplerate", 44100}});
  ASSERT_EQ(aac.extension(), ".aac");
  const std::string adts = bytesOf(aac);
  ASSERT_GE(adts.size(), 7U);
  // An ADTS frame starts with twelve set bits, so the first byte is 0xFF and the high half of the
  // second is 0xF. The shortest ADTS header is 7 bytes.
  EXPECT_EQ(static_cast<unsigned char>(adts[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(adts[1]) & 0xF0, 0xF0);
  const Ref<MediaAsset> aacAsset = MediaAsset::assetWithPath(aac);
  ASSERT_NE(aacAsset, nullptr);
  EXPECT_NEAR(aacAsset->duration(), 1.0, 0.1);
}

TEST_F(NXAudioRecorderTest, PermissionsDecideWhatIsAnswered) {
  DevicePermissions::current().setStatus("microphone", DevicePermissions::Status::denied);
  record("r", "denied", Json::object());
  EXPECT_EQ(app.results("denied").back()["message"]["code"], 2);

  // Asked while it already records: the refusal is answered, and the stop still answers.
  DevicePermissions::current().setStatus("microphone", DevicePermissions::Status::notDetermined);
  DevicePermissions::current().setPromptAnswer("microphone", false);
  record("r", "asked", Json::object());
  app.advance(0.5);
  ASSERT_EQ(app.results("asked").size(), 1U);
  // One callback id receives two answers here: the refusal with code 2 first, then the success
  // from the stop.
  EXPECT_EQ(app.results("asked")[0]["message"]["code"], 2);
  stop("r");
  ASSERT_EQ(app.results("asked").size(), 2U);
  EXPECT_EQ(app.results("asked")[1]["status"], 1);

  const std::size_t before = app.transcript().size();
  // The category is moved away from playback first, so the last check shows that stopping an
  // unknown id still sets it back, although the page gets no answer.
  AVAudioSession::sharedInstance()->setCategory_error(AVAudioSessionCategoryAmbient, nullptr);
  stop("never");
  EXPECT_EQ(app.transcript().size(), before);
  EXPECT_EQ(AVAudioSession::sharedInstance()->category(), AVAudioSessionCategoryPlayback);
}

TEST_F(NXAudioRecorderTest, AFileThatMayNotBeWrittenIsAParameterError) {
  // Neither the "_www/" path nor an absolute path outside the app's folders is accepted, and both
  // give code 1, distinct from the permission refusal's code 2.
  record("r", "bad", Json{{"filename", "_www/x.wav"}});
  EXPECT_EQ(app.results("bad").back()["message"]["code"], 1);
  record("r", "outside", Json{{"filename", "/etc/x.wav"}});
  EXPECT_EQ(app.results("outside").back()["message"]["code"], 1);
}

}  // namespace
