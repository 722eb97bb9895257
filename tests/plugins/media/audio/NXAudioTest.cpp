/*
 * Exercises the audio player plugin as a page would, through its synchronous and asynchronous
 * dispatch methods, and reads back the answers and events in the app's transcript. Tests create a
 * player by id, register listeners, then alternate between settling the audio engines and
 * advancing the clock. Two kinds of callback are kept apart: a listener hears repeated events,
 * while a play call is answered when playback ends or fails. The audio session, remote commands
 * and now-playing info are shared singletons, reset before each test because players act on them.
 */
#include "plugins/media/audio/NXAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "host/KJPathUtil.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AudioSink.h"
#include "platform/media/MPNowPlayingInfoCenter.h"
#include "platform/media/MPRemoteCommandCenter.h"
#include "platform/uikit/UIApplication.h"
#include "plugins/media/audio/VoiceConverter.h"
#include "tests/harness/TestApp.h"
#include "tests/platform/media/TestTone.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class NXAudioTest : public testing::Test {
 protected:
  void SetUp() override {
    AVAudioSession::resetForTesting();
    MPRemoteCommandCenter::resetForTesting();
    // The now-playing info is cleared by hand so that a title from an earlier test can't satisfy a
    // later check.
    MPNowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(nullptr);
    docs_ = KJPathUtil::h5Path2SysPath_basePath_context("_doc/", "", app.context());
    fs::create_directories(docs_);
  }

  // A file in the private documents, made once per test.
  std::string tone(const std::string& name, TestTone shape = {}) {
    // An empty string from write means success; otherwise the message shows up in the failure
    // output.
    EXPECT_EQ(shape.write(docs_ / name), "");
    return "_doc/" + name;
  }

  std::string create(const std::string& id, Json options) {
    return app.callSync("Audio.AudioSyncExecMethod", Json{"CreatePlayer", Json{id, options}});
  }
  void exec(const std::string& method, Json arguments) {
    app.call("Audio.AudioExecMethod", Json{method, std::move(arguments)});
  }
  std::string sync(const std::string& method, Json arguments) {
    return app.callSync("Audio.AudioSyncExecMethod", Json{method, std::move(arguments)});
  }
  void listen(const std::string& id, std::initializer_list<const char*> events) {
    // The event name doubles as the callback id, which is what lets events() pick these entries
    // out of the transcript. A listener under another id stays invisible there.
    for (const char* event : events) exec("addEventListener", Json{id, event, event});
  }
  // The engines catch up with the source, then the loop delivers what they announced. An answer
  // may take a few hops between the engines' threads and the main queue: a few rounds cover them.
  void settle() {
    for (int round = 0; round < 3; ++round) {
      AudioSink::settle(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      app.runUntilIdle();
    }
  }
  // The events delivered to listeners (whose callback ids are the event names), in order.
  std::vector<std::string> events() {
    static const std::set<std::string> kEvents = {"canplay", "play",  "waiting", "pause",
                                                  "stop",    "ended", "seeking", "seeked",
                                                  "next",    "prev",  "error"};
    std::vector<std::string> names;
    for (const Json& entry : app.transcript()) {
      // Answers to play calls use ids such as "played", which are not event names, so they are
      // filtered out.
      if (entry.contains("callbackId") &&
          kEvents.contains(entry["callbackId"].get<std::string>())) {
        names.push_back(entry["callbackId"].get<std::string>());
      }
    }
    return names;
  }
  double number(const std::string& method, const std::string& id) {
    // Synchronous answers arrive as text; stod throws if the answer is not a number, which fails
    // the test.
    return std::stod(sync(method, Json{id}));
  }
  Json lastResult(const std::string& callbackId) {
    const Json results = app.results(callbackId);
    return results.empty() ? Json() : results.back();
  }
  Ref<NXAudio> plugin() {
    // The plugin instance is looked up by the app's frame, so this reaches the object that handled
    // the test's calls.
    return std::dynamic_pointer_cast<NXAudio>(MVRPluginDispatcher::pluginFor(app.frame(), "Audio"));
  }

  TestApp app{Json{{"Audio", "NXAudio"}}};
  fs::path docs_;
};

TEST_F(NXAudioTest, AMissingFileIsReportedToALaterErrorListenerAndToPlay) {
  // Creation answers "null" even though the file is missing. The failure is kept with the player,
  // so a listener added later still gets code -4, and a play is answered with status 2 and the
  // same code. An id that was never created gives -99 instead.
  EXPECT_EQ(create("p1", Json{{"src", "_doc/none.mp3"}}), "null");
  exec("addEventListener", Json{"p1", "error", "onError"});
  EXPECT_EQ(lastResult("onError")["message"]["code"], -4);
  EXPECT_TRUE(lastResult("onError")["keepCallback"].get<bool>());
  exec("play", Json{"p1", "played"});
  EXPECT_EQ(lastResult("played")["status"], 2);
  EXPECT_EQ(lastResult("played")["message"]["code"], -4);
  exec("play", Json{"p9", "unknown"});
  EXPECT_EQ(lastResult("unknown")["message"]["code"], -99);
}

TEST_F(NXAudioTest, PlayBeforeTheItemIsReadyWaitsThenCanPlayThenPlays) {
  std::ifstream in(docs_ / fs::path(tone("t.mp3")).filename(), std::ios::binary);
  const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoopbackHttpServer server;
  // The server holds the response back before its head, which freezes the player in its not-ready
  // state for as long as the test needs.
  server.route("/t.mp3", LoopbackHttpServer::Response{
                             .body = body, .hold = LoopbackHttpServer::Hold::beforeHead});
  create("p1", Json{{"src", server.url("/t.mp3")}});
  listen("p1", {"waiting", "canplay", "play"});
  exec("play", Json{"p1", "played"});
  // Waits up to 5 seconds (500 rounds of 10 ms) for the request to reach the server, so the checks
  // below run while the response is really being held.
  for (int i = 0; i < 500 && server.heldCount() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(events(), (std::vector<std::string>{"waiting"}));
  // The duration is 0 until the item has loaded.
  EXPECT_EQ(number("getDuration", "p1"), 0);
  server.release();
  settle();
  EXPECT_EQ(events(), (std::vector<std::string>{"waiting", "canplay", "play"}));
  EXPECT_EQ(sync("getPaused", Json{"p1"}), "false");
  app.advance(1);
  EXPECT_NEAR(std::stod(sync("getPosition", Json{"p1"})), 1.0, 0.06);
  // Together with the second above this makes 3 s, past the end of the 2 s tone, and reaching the
  // end is what answers the play callback.
  app.advance(2);
  settle();
  EXPECT_EQ(lastResult("played"), (Json{{"status", 1}, {"message", 0}, {"keepCallback", false}}));
}

TEST_F(NXAudioTest, OneEventNameInARowIsDeliveredOncePerPlugin) {
  const std::string src = tone("t.mp3");
  create("a", Json{{"src", src}});
  create("b", Json{{"src", src}});
  settle();
  listen("a", {"play", "pause"});
  listen("b", {"play", "pause"});
  exec("play", Json{"a", "pa"});
  // The last event name is shared by the whole plugin and not kept per player. Since "a" has just
  // sent "play", the same name from "b" is dropped; the pause in between lets b's next "play"
  // through.
  exec("play", Json{"b", "pb"});  // "play" again: dropped
  exec("pause", Json{"b"});
  exec("play", Json{"b", "pb"});
  EXPECT_EQ(events(), (std::vector<std::string>{"play", "pause", "play"}));
  EXPECT_EQ(plugin()->lastEventName(), "play");
}

TEST_F(NXAudioTest, StartTimeIsUsedByTheFirstPlayOnly) {
  create("p1",
         Json{{"src", tone("t.mp3", {.seconds = 8})}, {"startTime", "5"}, {"autoplay", true}});
  settle();
  EXPECT_NEAR(std::stod(sync("getPosition", Json{"p1"})), 5.0, 0.06);
  exec("stop", Json{"p1"});
  settle();
  exec("play", Json{"p1", "played"});
  // After the stop, playback begins at 0 again: half a second later the position is 0.5 and not
  // 5.5.
  app.advance(0.5);
  EXPECT_NEAR(std::stod(sync("getPosition", Json{"p1"})), 0.5, 0.06);
}

TEST_F(NXAudioTest, EndedAnswersThePlayCallbackAndLoopStartsAgain) {
  create("p1", Json{{"src", tone("t.mp3", {.seconds = 1})}, {"loop", 1}});
  settle();
  listen("p1", {"ended", "play"});
  exec("play", Json{"p1", "played"});
  // The 1 s tone ends once and starts again, so 1.5 s of clock time leaves the position at about
  // 0.5.
  app.advance(1.5);
  settle();
  const Json ended = lastResult("ended");
  // The event's message is the play result as JSON text, not a nested object, so it is compared
  // with a string.
  EXPECT_EQ(ended["message"], R"({"status":1,"message":0,"keepCallback":false})");
  EXPECT_EQ(events().back(), "play");
  EXPECT_EQ(sync("getPaused", Json{"p1"}), "false");
  EXPECT_NEAR(std::stod(sync("getPosition", Json{"p1"})), 0.5, 0.1);
}

TEST_F(NXAudioTest, GarbageFailsWithMinusFiveAndAnAMRSourcePlaysThroughWav) {
  const std::string src = tone("t.mp3");
  // FFmpeg takes the "z"s for MP3 by the name alone and fails to open them; the page hears
  // the failure whether it comes before or after its listener and its play.
  std::ofstream(docs_ / "bad.mp3") << std::string(2000, 'z');
  for (const bool failedFirst : {false, true}) {
    SCOPED_TRACE(failedFirst);
    const std::string id = failedFirst ? "late" : "early";
    create(id, Json{{"src", "_doc/bad.mp3"}});
    // Settling here lets the failure happen before the listener and the play exist; without it,
    // both are in place first. Either order must end with code -5 for both.
    if (failedFirst) settle();
    exec("addEventListener", Json{id, "error", id + "Error"});
    exec("play", Json{id, id + "Played"});
    settle();
    EXPECT_EQ(lastResult(id + "Played")["message"]["code"], -5);
    EXPECT_EQ(lastResult(id + "Error")["message"]["code"], -5);
  }

  const std::string wav = tone("speech.wav", {.seconds = 1, .rate = 8000, .codec = "pcm_s16le"});
  // One second at 8 kHz gives 50 frames. The upper-case extension is deliberate: the source must
  // still be recognised as AMR.
  ASSERT_EQ(VoiceConverter::wavToAmr_amrSavePath((docs_ / "speech.wav").string(),
                                                 (docs_ / "speech.AMR").string()),
            50);
  create("amr", Json{{"src", "_doc/speech.AMR"}});
  settle();
  settle();
  exec("play", Json{"amr", "amrPlayed"});
  // Runs past the end of the 1 s clip, so the play callback gets its success answer.
  app.advance(1.2);
  settle();
  EXPECT_EQ(lastResult("amrPlayed")["status"], 1);

  // A conversion that fails is an error event only: a listener hears it, play does not.
  std::ofstream(docs_ / "broken.amr") << "#!AMR\n" << std::string(3, '\xff');
  // The player starts with a good source and changes to the broken one only after the listener is
  // registered. The three 0xFF bytes after the magic carry mode 15, which has no frame size, so
  // the conversion yields no audio.
  create("broken", Json{{"src", src}});
  exec("addEventListener", Json{"broken", "error", "brokenError"});
  exec("setStyles", Json{"broken", Json{{"src", "_doc/broken.amr"}}});
  settle();
  EXPECT_EQ(lastResult("brokenError")["message"]["code"], -5);
  exec("play", Json{"broken", "brokenPlayed"});
  // The play call gets no answer at all, neither success nor failure.
  EXPECT_EQ(app.results("brokenPlayed"), Json::array());
}

TEST_F(NXAudioTest, InterruptionsAndALostOutputPauseEveryPlayer) {
  const std::string src = tone("t.mp3");
  create("a", Json{{"src", src}, {"autoplay", true}});
  create("b", Json{{"src", src}, {"autoplay", true}});
  settle();
  ASSERT_EQ(sync("getPaused", Json{"a"}), "false");
  ASSERT_EQ(sync("getPaused", Json{"b"}), "false");
  const auto session = AVAudioSession::sharedInstance();
  // A route change with value 1 leaves playback alone, while value 2 pauses both players.
  session->simulateRouteChange(1);
  settle();
  EXPECT_EQ(sync("getPaused", Json{"a"}), "false");
  session->simulateRouteChange(2);
  settle();
  EXPECT_EQ(sync("getPaused", Json{"a"}), "true");
  EXPECT_EQ(sync("getPaused", Json{"b"}), "true");
  exec("resume", Json{"a"});
  session->simulateInterruption(true);
  settle();
  EXPECT_EQ(sync("getPaused", Json{"a"}), "true");
  session->simulateInterruption(false);
  settle();
  // The end of an interruption does not restart playback; the player stays paused until it is told
  // to play.
  EXPECT_EQ(sync("getPaused", Json{"a"}), "true");
}

TEST_F(NXAudioTest, StylesReportVolumeZeroAsOneInTheObjectOnly) {
  create("p1", Json{{"src", tone("t.mp3")}, {"volume", 0}, {"title", "T"}, {"loop", "1"}});
  // Asked for by key, the volume is the stored 0; in the whole object the same player reports 1.
  // The test pins both answers.
  EXPECT_EQ(std::stod(sync("getStyles", Json{"p1", "volume"})), 0);
  const Json styles = Json::parse(sync("getStyles", Json{"p1"}));
  EXPECT_EQ(styles["volume"], 1.0);
  EXPECT_EQ(styles["title"], "T");
  EXPECT_EQ(styles["loop"], true);
  // A style that was never set and a player that doesn't exist both read as the text "undefined",
  // whereas getVolume falls back to 1 for an unknown player.
  EXPECT_EQ(sync("getStyles", Json{"p1", "singer"}), "undefined");
  EXPECT_EQ(sync("getStyles", Json{"nobody"}), "undefined");
  EXPECT_EQ(number("getVolume", "nobody"), 1);
}

TEST_F(NXAudioTest, RemoteCommandsAndNowPlayingWithBackgroundControl) {
  const Ref<UIApplication> application = UIApplication::sharedApplication();
  // Turned off first, so the later check proves that the player with background control switched
  // it on.
  application->endReceivingRemoteControlEvents();
  create(
      "p1",
      Json{
          {"src", tone("t.mp3")}, {"backgroundControl", true}, {"title", "Tone"}, {"singer", "S"}});
  create("quiet", Json{{"src", tone("u.mp3")}});
  settle();
  listen("p1", {"pause", "play", "next"});
  // The second player has no background control. Its listener uses its own callback id, so its
  // events could not be mistaken for p1's in events().
  exec("addEventListener", Json{"quiet", "play", "quietPlay"});
  exec("play", Json{"p1", "played"});
  app.advance(0.5);
  const auto center = MPRemoteCommandCenter::sharedCommandCenter();
  center->simulateCommand("pause");
  app.runUntilIdle();
  const Json info = MPNowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
  EXPECT_EQ(info[MPMediaItemPropertyTitle], "Tone");
  EXPECT_EQ(info[MPMediaItemPropertyArtist], "S");
  EXPECT_NEAR(info[MPMediaItemPropertyPlaybackDuration].get<double>(), 2, 0.06);
  EXPECT_NEAR(info[MPNowPlayingInfoPropertyElapsedPlaybackTime].get<double>(), 0.5, 0.06);
  // Paused means rate 0, with the elapsed time standing at the 0.5 s already played.
  EXPECT_EQ(info[MPNowPlayingInfoPropertyPlaybackRate], 0);
  EXPECT_TRUE(application->isReceivingRemoteControlEvents());

  center->simulateCommand("togglePlayPause");
  app.runUntilIdle();
  EXPECT_EQ(sync("getPaused", Json{"p1"}), "false");
  // Two next commands in a row give one "next" event, because a repeated event name is dropped.
  center->simulateCommand("nextTrack");
  center->simulateCommand("nextTrack");
  app.runUntilIdle();
  EXPECT_EQ(events(), (std::vector<std::string>{"play", "pause", "play", "next"}));

  // Closing the player must undo everything it had set up: the info, the command targets and the
  // receiving of remote events.
  exec("close", Json{"p1"});
  EXPECT_TRUE(MPNowPlayingInfoCenter::defaultCenter()->nowPlayingInfo().is_null());
  EXPECT_EQ(center->playCommand()->targetCount(), 0U);
  EXPECT_FALSE(application->isReceivingRemoteControlEvents());
}

TEST_F(NXAudioTest, TheDispatchersReachOnlyTheirOwnMethods) {
  // A method of the asynchronous side and a name with a dot in it are both refused with an empty
  // string.
  EXPECT_EQ(app.callSync("Audio.AudioSyncExecMethod", Json{"play", Json{"p1", "x"}}), "");
  EXPECT_EQ(app.callSync("Audio.AudioSyncExecMethod", Json{"Create.Player", Json{"p1", {}}}), "");
  // The asynchronous entry must not reach a synchronous method through a prefixed name, so no
  // player may appear.
  exec("Sync_CreatePlayer", Json{"p1", {}});
  EXPECT_TRUE(plugin()->players().empty());
  // Without a method name at the front, the dispatcher answers "".
  for (const Json& bad : {Json::array(), Json{1}}) {
    EXPECT_EQ(app.callSync("Audio.AudioSyncExecMethod", bad), "") << bad;
  }
  // Here the method is found but its arguments are missing or of the wrong type, so the answer is
  // "null". None of these shapes may leave a player behind.
  for (const Json& shape :
       {Json{"CreatePlayer"}, Json{"CreatePlayer", "x"},
        Json{"CreatePlayer", Json{nullptr, Json::object()}}, Json{"CreatePlayer", Json{"p1"}}}) {
    EXPECT_EQ(app.callSync("Audio.AudioSyncExecMethod", shape), "null") << shape;
  }
  EXPECT_TRUE(plugin()->players().empty());
}

}  // namespace
