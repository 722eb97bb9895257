/*
 * Drives the video plugin as a page would, by sending "Video." actions with JSON arguments through
 * a TestApp, then checks the native player views, the events sent to page callbacks and the calls
 * made on the host. Each test gets a new window and app, and time moves when the test advances it.
 * MVRCore is a shared instance that the fixture does not reset, so tests that change its run mode
 * or delegate put them back themselves.
 */
#include <gtest/gtest.h>

#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/media/video/NXVideo.h"
#include "tests/harness/TestApp.h"

// The application's side of the engine's full-screen mode.
class VideoCoreDelegate : public NSObject {
  OBJC_CLASS(VideoCoreDelegate, NSObject);
  bool getStatusBarHidden() const { return fullScreen; }
  void wantsFullScreen(bool full) {
    fullScreen = full;
    // Keeps each request in order, so a test can see repeated or surplus requests that the final
    // state in fullScreen would hide.
    asked.push_back(full);
  }
  bool fullScreen = false;
  std::vector<bool> asked;
};
OBJC_IMPLEMENT(VideoCoreDelegate) {
  // Methods are registered under selector names, and wantsFullScreen takes a colon because it has
  // an argument.
  builder.method<&VideoCoreDelegate::getStatusBarHidden>("getStatusBarHidden")
      .method<&VideoCoreDelegate::wantsFullScreen>("wantsFullScreen:");
}

namespace {

using Json = nlohmann::ordered_json;

class NXVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIApplication::resetForTesting();
    window_ = objc_new<UIWindow>();
    window_->initWithFrame({{0, 0}, {390, 844}});
    window_->makeKeyAndVisible();
    // Maps the feature name "Video" to the class NXVideo; call() and plugin() both rely on this
    // feature name.
    app_ = std::make_unique<TestApp>(Json{{"Video", "NXVideo"}});
  }
  void TearDown() override {
    // The app goes before the application state is reset, while window_ still holds the window.
    app_.reset();
    UIApplication::resetForTesting();
  }
  void call(const std::string& action, Json arguments) {
    app_->call("Video." + action, std::move(arguments));
  }
  Ref<NXVideo> plugin() {
    return std::dynamic_pointer_cast<NXVideo>(app_->frame()->pluginForFeature("Video"));
  }
  Json byName(Json arguments) {
    // The synchronous call answers with JSON text, so it is parsed to compare values rather than
    // formatting.
    return Json::parse(app_->callSync("Video.getVideoPlayerById", std::move(arguments)));
  }

  Ref<UIWindow> window_;
  std::unique_ptr<TestApp> app_;
};

const Json kRect = {0, 100, 390, 220};

TEST_F(NXVideoTest, EventsReachTheListenersKeptCallbackOneTurnLater) {
  call("VideoPlayer", {"v1", kRect, {{"src", "_www/clip.mp4"}, {"title", "Clip"}}});
  const Ref<H5VideoPlayView> player = plugin()->__getNativeViewById("v1");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->superview()->superview(), app_->frame());  // in its container, in the page
  EXPECT_EQ(player->superview()->frame(), (CGRect{{0, 100}, {390, 220}}));
  EXPECT_TRUE(player->setting()->url->ends_with("/clip.mp4"));
  // Event names are matched without regard to case, so the next registration is for the same event
  // and takes this one's place; "first" must therefore receive nothing.
  call("VideoPlayer_addEventListener", {"v1", "FullScreenChange", "first"});
  call("VideoPlayer_addEventListener", {"v1", "fullscreenchange", "fs"});  // replaces
  call("VideoPlayer_addEventListener", {"v1", "", "none"});
  call("VideoPlayer_requestFullScreen", {"v1", 0});
  app_->advance(0.31);
  call("VideoPlayer_exitFullScreen", {"v1"});
  EXPECT_EQ(app_->results("first"), Json::array());
  // One registration receives both events because keepCallback is true. The argument 0 given to
  // requestFullScreen is reported as "vertical".
  EXPECT_EQ(app_->results("fs"),
            (Json{{{"status", 1},
                   {"message", {{"detail", {{"fullScreen", true}, {"direction", "vertical"}}}}},
                   {"keepCallback", true}},
                  {{"status", 1},
                   {"message", {{"detail", {{"fullScreen", false}, {"direction", "vertical"}}}}},
                   {"keepCallback", true}}}));
  EXPECT_EQ(player->superview()->superview(), app_->frame());  // back in its container
}

TEST_F(NXVideoTest, PlayersAreFoundByViewNameWhateverItsCase) {
  call("VideoPlayer", {"a", kRect, Json::object(), "main"});
  call("VideoPlayer", {7, Json::array(), Json::object()});
  struct Case {
    Json arguments, answer;
  };
  // "Main" finds the player and the answer carries the name as it was stored, "main". An unknown
  // name, a missing argument and a number all give empty strings, and none of them may match
  // player 7, which was created without a name.
  const Case cases[] = {
      {{"Main"}, {{"uid", "a"}, {"name", "main"}}},
      {{"other"}, {{"uid", ""}, {"name", ""}}},
      {Json::array(), {{"uid", ""}, {"name", ""}}},
      {{42}, {{"uid", ""}, {"name", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(byName(c.arguments), c.answer) << c.arguments;
  // An empty rectangle gives a zero frame until resized.
  const Ref<H5VideoPlayView> unnamed = plugin()->__getNativeViewById(7);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(unnamed->superview()->frame(), CGRectZero);
  call("resize", {7, {10, 20, 300, 150}});
  EXPECT_EQ(unnamed->superview()->frame(), (CGRect{{10, 20}, {300, 150}}));
  // The container takes the page's rectangle, while the player fills it from its own origin at 0,
  // 0.
  EXPECT_EQ(unnamed->frame(), (CGRect{{0, 0}, {300, 150}}));
}

TEST_F(NXVideoTest, ASecondPlayerUnderAnIdClosesTheFirstAndAClosedFrameTakesItsPlayers) {
  call("VideoPlayer", {"v", kRect, Json::object()});
  // This strong reference keeps the first view alive after it is replaced, so that its teardown
  // can be inspected.
  const Ref<H5VideoPlayView> first = plugin()->__getNativeViewById("v");
  call("VideoPlayer", {"v", kRect, Json::object()});
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(first->videoPlayer(), nullptr);  // destroyed, not left playing
  // A weak reference, so the test does not itself keep the second player alive across the close.
  const WeakRef<H5VideoPlayView> second = plugin()->__getNativeViewById("v");
  ASSERT_NE(second.lock(), nullptr);
  call("VideoPlayer_close", {"v"});
  EXPECT_EQ(plugin()->__getNativeViewById("v"), nullptr);
  call("VideoPlayer_play", {"v"});  // unknown ids do nothing

  call("VideoPlayer", {"w", kRect, Json::object()});
  // plugin() looks the plugin up through the app's frame, so a reference is taken before that
  // frame is closed.
  const Ref<NXVideo> kept = plugin();
  app_->closeFrame("main");
  EXPECT_EQ(kept->__getNativeViewById("w"), nullptr);
}

TEST_F(NXVideoTest, OptionsChangeThePlayerByTheirLowerCaseKeys) {
  call("VideoPlayer", {"v", kRect, {{"enable-danmu", true}}});
  const Ref<H5VideoPlayView> player = plugin()->__getNativeViewById("v");
  ASSERT_NE(player, nullptr);
  const Ref<UIView> container = player->superview();
  const auto options = [&](Json change) { call("VideoPlayer_setOptions", {"v", change}); };

  // Keys are lowered before they are matched: "OBJECT-FIT" becomes "object-fit" and "cover" is
  // stored as 2. "objectFit" would become "objectfit", without the hyphen, so "fill" leaves the 2
  // in place.
  options({{"OBJECT-FIT", "cover"}});
  EXPECT_EQ(player->setting()->objectFit, 2);
  options({{"objectFit", "fill"}});  // "objectfit" is no key of web pages
  EXPECT_EQ(player->setting()->objectFit, 2);

  call("VideoPlayer_sendDanmu", {"v", {{"text", "a"}, {"time", 1}}});
  ASSERT_EQ(player->dumaLists().size(), 1U);
  // A value that is not a list still empties the existing entries; the array that follows then
  // adds its two.
  options({{"danmu-list", "x"}});  // cleared, nothing sent
  EXPECT_TRUE(player->dumaLists().empty());
  options({{"danmu-list", {{{"text", "b"}, {"time", 1}}, {{"text", "c"}, {"time", 2}}}}});
  EXPECT_EQ(player->dumaLists().size(), 2U);

  EXPECT_EQ(player->setting()->position, "static");
  // The new view covers the container, so the check for the last subview can pass only if
  // switching to "absolute" brings the container to the front.
  app_->frame()->addSubview(objc_new<UIView>());  // something above the player
  options({{"position", "absolute"}});
  EXPECT_EQ(player->setting()->position, "absolute");
  EXPECT_EQ(app_->frame()->subviews().back(), container);
  options({{"position", "absolute"}});  // no change
  EXPECT_EQ(player->setting()->position, "absolute");
  options({{"position", "static"}});
  EXPECT_EQ(player->setting()->position, "static");
  // Neither an empty object nor a plain string in place of the options may alter the position.
  options(Json::object());  // ignored
  call("VideoPlayer_setOptions", {"v", "position"});
  EXPECT_EQ(player->setting()->position, "static");
}

// A player closed while full screen gives back the application's full-screen mode (its
// context took it), the temporary orientation and the rotation lock.
TEST_F(NXVideoTest, APlayerClosedInFullScreenGivesBackWhatItTook) {
  auto delegate = objc_new<VideoCoreDelegate>();
  MVRCore::initEngineWihtOptions_withRunMode_withDelegate(nullptr, 0, delegate);
  call("VideoPlayer", {"v", kRect, Json::object()});
  // If this call reached the delegate, the list checked below would start with an extra true.
  call("VideoPlayer_hideStatusBar", {"v"});  // not full screen: nothing
  call("VideoPlayer_requestFullScreen", {"v", 0});
  app_->advance(0.31);
  EXPECT_TRUE(MVRCore::Instance()->lockScreen());
  call("VideoPlayer_showStatusBar", {"v"});
  call("VideoPlayer_hideStatusBar", {"v"});
  // Entering full screen asks for true, showing the status bar for false and hiding it again for
  // true.
  EXPECT_EQ(delegate->asked, (std::vector<bool>{true, false, true}));
  // The host's call log keeps growing, so its length here marks where the calls made by the close
  // begin.
  const std::size_t before = MVRCore::Instance()->hostCalls().size();
  call("VideoPlayer_close", {"v"});
  EXPECT_EQ(delegate->asked.back(), false);
  EXPECT_FALSE(delegate->fullScreen);
  EXPECT_FALSE(MVRCore::Instance()->lockScreen());
  const auto calls = MVRCore::Instance()->hostCalls();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
            (std::vector<std::string>{"setTempOrientation: 0", "setHomeIndicatorAutoHidden: 0",
                                      "unlockScreen"}));
  // The core outlives this test, so the local delegate is detached from it before the next one
  // runs.
  MVRCore::initEngineWihtOptions_withRunMode_withDelegate(nullptr, 0, nullptr);
}

// In run mode 3 the page's frame stops laying itself out while its player is full screen.
TEST_F(NXVideoTest, RunModeThreeHoldsTheFramesLayoutWhileFullScreen) {
  MVRCore::initEngineWihtOptions_withRunMode_withDelegate(nullptr, 3, nullptr);
  call("VideoPlayer", {"v", kRect, Json::object()});
  const std::size_t before = MVRCore::Instance()->hostCalls().size();
  call("VideoPlayer_requestFullScreen", {"v", 0});
  EXPECT_TRUE(app_->frame()->preventLayout());
  // A second request while full screen leaves it again, which releases the frame's layout.
  call("VideoPlayer_requestFullScreen", {"v", 0});
  EXPECT_FALSE(app_->frame()->preventLayout());
  // The local copy makes begin and end belong to the same vector.
  const auto calls = MVRCore::Instance()->hostCalls();
  // The log covers entering and leaving. setPreventLayout: 0 comes last, so the layout stays held
  // until the orientation, screen lock and home indicator have been dealt with. Here unlockScreen
  // precedes setHomeIndicatorAutoHidden: 0, whereas closing a full-screen player gives them in the
  // opposite order.
  EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
            (std::vector<std::string>{
                "setPreventLayout: 1", "setTempOrientation: 0", "setHomeIndicatorAutoHidden: 1",
                "lockScreen", "setPreventLayout: 1", "setTempOrientation: 0", "unlockScreen",
                "setHomeIndicatorAutoHidden: 0", "setPreventLayout: 0"}));
  MVRCore::initEngineWihtOptions_withRunMode_withDelegate(nullptr, 0, nullptr);
}

// A tick past the display duration reports the duration; a stream's total of 0 holds nothing.
TEST_F(NXVideoTest, TimeUpdatesNeverPassTheDuration) {
  call("VideoPlayer", {"v", kRect, Json::object()});
  call("VideoPlayer_addEventListener", {"v", "timeupdate", "t"});
  const Ref<H5VideoPlayView> player = plugin()->__getNativeViewById("v");
  ASSERT_NE(player, nullptr);
  struct Case {
    float current, total, reported;
  };
  // With 12 of 10 the smaller value, 10, is reported; 3 of 10 and exactly 10 of 10 pass unchanged.
  // With a total of 0 there is no limit, so 5 stays 5 rather than being cut to 0.
  const Case cases[] = {{12, 10, 10}, {3, 10, 3}, {10, 10, 10}, {5, 0, 5}};
  for (const Case& c : cases)
    player->delegate()->playerView_timeUpdate_total(*player, c.current, c.total);
  app_->advance(0.01);
  const Json results = app_->results("t");
  // Each tick must give one event, even when the reported time repeats; this also keeps the
  // indexing below in range.
  ASSERT_EQ(results.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Json& detail = results[i]["message"]["detail"];
    EXPECT_EQ(detail["currentTime"].get<float>(), cases[i].reported) << i;
    // The duration is passed on as given, including 0; only the current time is limited.
    EXPECT_EQ(detail["duration"].get<float>(), cases[i].total) << i;
  }
}

// The page's taps reach its inline player through the frame: the centre play button plays,
// a tap on the picture shows the bars, and the bar's full-screen button turns it landscape.
TEST_F(NXVideoTest, TapsThroughTheFrameTakeTheInlinePlayerFullScreen) {
  // Simulated touches go through the window, so the frame must fill it and be part of it for page
  // coordinates to match window points.
  app_->frame()->setFrame(window_->bounds());
  window_->addSubview(app_->frame());
  call("VideoPlayer", {"v1", kRect, {{"title", "Clip"}}});
  call("VideoPlayer_addEventListener", {"v1", "fullscreenchange", "fs"});
  call("VideoPlayer_addEventListener", {"v1", "controlstoggle", "bars"});
  window_->layoutIfNeeded();
  // The centre of kRect: 0 + 390 / 2 = 195 and 100 + 220 / 2 = 210.
  ASSERT_TRUE(UITouchSimulator::tap({195, 210}));  // the centre play button: the bars stay
  // Events arrive only after time has moved on, so without this step an empty list would prove
  // nothing.
  app_->advance(0.1);
  EXPECT_EQ(app_->results("bars"), Json::array());
  // Inside the player but away from the centre button: 53 points below its top edge.
  ASSERT_TRUE(UITouchSimulator::tap({100, 153}));  // the picture
  app_->advance(0.1);
  ASSERT_FALSE(app_->results("bars").empty());
  EXPECT_EQ(app_->results("bars").back()["message"]["detail"]["show"], true);
  // Near the player's lower right corner, 31 points from the right edge and 22 from the bottom. It
  // follows the tap that shows the bars, since the button is on them.
  ASSERT_TRUE(UITouchSimulator::tap({359, 298}));  // the full-screen button
  app_->advance(0.31);
  EXPECT_EQ(app_->results("fs"),
            (Json{{{"status", 1},
                   {"message", {{"detail", {{"fullScreen", true}, {"direction", "horizontal"}}}}},
                   {"keepCallback", true}}}));
  // Closing while full screen also gives back the orientation and the rotation lock held in the
  // shared core.
  call("VideoPlayer_close", {"v1"});
}

}  // namespace
