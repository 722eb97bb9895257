// The native page's video element driven as the host drives it: created, laid out and changed
// through the page's component manager, its exported methods called by name, its events read
// from the host's output.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/MVRAppInfo.h"
#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/WXComponentManager.h"
#include "host/WXSDKEngine.h"
#include "host/WXSDKInstance.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/media/video/NXWXVideoComponent.h"
#include "tests/harness/TestApp.h"
#include "tests/platform/media/TestClip.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Hosts one video element in a page that sits in a key window, so that creating, updating, laying
// out and calling it run through the page's component manager. SetUp registers the component type
// and sends the engine's output lines to out_, and events() later filters those lines by element.
// Tests change the element first, then advance the app's clock so that pending layout and events
// run, and only then read views or out_.
class NXWXVideoComponentTest : public testing::Test {
 protected:
  void SetUp() override {
    UIApplication::resetForTesting();
    window_ = objc_new<UIWindow>();
    window_->initWithFrame(UIScreen::mainScreen()->bounds());
    window_->makeKeyAndVisible();
    // The engine is reached through static calls and shared by the tests in the process, so it is
    // reset before the type is registered and again in TearDown.
    WXSDKEngine::reset();
    WXSDKEngine::registerComponent("video", "NXWXVideoComponent");
    WXSDKEngine::setOutput([this](const Json& line) { out_.push_back(line); });
    page_ = WXSDKInstance::make(app_.frame("np"));
    app_.frame("np")->setWeexInstance(page_);
    window_->addSubview(app_.frame("np"));
  }
  void TearDown() override {
    // The output callback captures this fixture, so it is dropped before the reset and the closing
    // of the frame; a line they might send can then no longer reach out_.
    WXSDKEngine::setOutput(nullptr);
    WXSDKEngine::reset();
    app_.closeFrame("np");
    // Going full screen changes the shared core's orientation setting, so the lock is released
    // here instead of being carried into the next test.
    MVRCore::unlockScreen_class();
    UIApplication::resetForTesting();
  }
  WXComponentManager& components() { return page_->componentManager(); }
  // The element must have a "ref", as the component is looked up by it afterwards. The result is
  // null when the component under that ref is of another class, and a failed creation is reported
  // without stopping the test.
  Ref<NXWXVideoComponent> create(Json element) {
    EXPECT_EQ(components().createComponent(element), "");
    return std::dynamic_pointer_cast<NXWXVideoComponent>(
        components().componentForRef(element["ref"].get<std::string>()));
  }
  // Keeps the order of arrival and any repeats, so a test can compare the whole sequence. Lines
  // without a ref or an event are passed over.
  std::vector<std::string> events(const std::string& ref) const {
    std::vector<std::string> names;
    for (const Json& line : out_) {
      if (line.value("ref", "") == ref && line.contains("event")) names.push_back(line["event"]);
    }
    return names;
  }

  Ref<UIWindow> window_;
  TestApp app_;
  Ref<WXSDKInstance> page_;
  std::vector<Json> out_;
};

TEST_F(NXWXVideoComponentTest, AnElementWithoutSizePlaysAtItsDefaultSizeAndTellsThePage) {
  // Written into the package folder because "_www/" in the element's src points there.
  const fs::path clip = fs::path(app_.context()->appInfo()->wwwPath()) / "clip.mp4";
  ASSERT_EQ((TestClip{.width = 64, .height = 48, .frames = 10, .audio = false}).write(clip), "");
  const auto video = create({{"type", "video"},
                             {"ref", "v"},
                             {"attrs", {{"src", "_www/clip.mp4"}, {"autoplay", true}}},
                             {"events", {"play"}}});
  ASSERT_NE(video, nullptr);
  // The size is the element's own default: the clip's 64 by 48 plays no part in it.
  EXPECT_EQ(video->view()->frame().size, (CGSize{300, 225}));  // a pixel a point
  EXPECT_EQ(video->videoContext()->videoPlayView()->superview(), video->view());
  EXPECT_EQ(*video->setting()->url, "file://" + clip.string());
  app_.advance(1);
  ASSERT_FALSE(events("v").empty());
  EXPECT_EQ(events("v").front(), "play");
  // Looks at each "play" line, not just the first one, and expects an empty detail in it.
  for (const Json& line : out_) {
    if (line.value("event", "") == "play") {
      EXPECT_EQ(line["params"], (Json{{"detail", Json::object()}}));
    }
  }
}

// Network addresses pass as written; page paths go through the page's confined conversion,
// a missing file too (it then fails to open inside the sandbox).
TEST_F(NXWXVideoComponentTest, SourcesAreConvertedOnlyWhenLocal) {
  const auto video = create({{"type", "video"}, {"ref", "v"}});
  const std::string www = app_.context()->appInfo()->wwwPath();
  struct Case {
    std::string text;
    bool unchanged;
  };
  const Case cases[] = {
      {"https://example.com/a.mp4", true},
      {"rtmp://live/stream", true},
      {"", true},
      {"_www/a.mp4", false},
      {"_doc/missing.mp4", false},
      {"./a.mp4", false},
  };
  for (const Case& c : cases) {
    const std::string converted = video->convertVideoUrlString(c.text);
    if (c.unchanged) {
      EXPECT_EQ(converted, c.text);
    } else {
      // The loop checks only the scheme and that no parent step is left in the result; the full
      // path is compared for one case after it.
      EXPECT_TRUE(converted.starts_with("file://")) << c.text << " " << converted;
      EXPECT_EQ(converted.find(".."), std::string::npos) << converted;
    }
  }
  EXPECT_EQ(video->convertVideoUrlString("_www/a.mp4"), "file://" + www + "/a.mp4");
  // Four steps up would lead out of the page's folders. Only the absence of the target is fixed
  // here, not what the conversion returns instead.
  EXPECT_EQ(video->convertVideoUrlString("../../../../etc/passwd").find("/etc/passwd"),
            std::string::npos);
}

TEST_F(NXWXVideoComponentTest, OnlyBoundEventsReachThePageAndMethodsReadTheirArguments) {
  const auto video = create({{"type", "video"}, {"ref", "v"}});
  EXPECT_EQ(components().updateComponent("v", {{"addEvent", "controlstoggle"}}), "");
  EXPECT_EQ(components().updateComponent("v", {{"addEvent", "timeupdate"}}), "");
  // "timeupdate" is bound and unbound again, so the time update sent below must leave no trace.
  EXPECT_EQ(components().updateComponent("v", {{"removeEvent", "timeupdate"}}), "");
  EXPECT_EQ(components().updateComponent("v", {{"addEvent", "Click"}}), "");  // case matters
  const Ref<WXH5VideoPlayView> player = video->videoContext()->videoPlayView();
  // The delegate is called directly, so no clip has to play: one time update at 3 of 10 seconds,
  // then a click. Only showBar() leads to an event that is still bound.
  player->delegate()->playerView_timeUpdate_total(*player, 3, 10);
  player->delegate()->clickEvent();
  player->showBar();
  app_.advance(0.01);
  // Comparing the whole list also shows that the event came once and that neither the time update
  // nor the click got through.
  EXPECT_EQ(events("v"), (std::vector<std::string>{"controlstoggle"}));

  // Arguments that read as no non-negative number are ignored; a direction-less request is
  // landscape right.
  EXPECT_EQ(components().callComponentMethod("v", "seek", Json::array({"x"})), "");
  EXPECT_EQ(components().callComponentMethod("v", "playbackRate", Json::array({-2})), "");
  EXPECT_EQ(components().callComponentMethod("v", "requestFullScreen", Json::array({7})), "");
  EXPECT_TRUE(player->isFullScreen());
  // 8 is 1 << 3, UIKit's interface orientation mask for landscape right; the argument 7 holds no
  // direction, so the default applies.
  EXPECT_EQ(MVRCore::Instance()->settings()->tempOrientation(), 8UL);
  EXPECT_EQ(components().callComponentMethod("v", "exitFullScreen", Json::array()), "");
  EXPECT_FALSE(player->isFullScreen());
  // A method that is not exported to the page comes back as a non-empty error text.
  EXPECT_NE(components().callComponentMethod("v", "destroy", Json::array()), "");
}

// The "o-scalable" child covers the video and takes the screen's size in full screen (its
// sides by the orientation), then its size from when it was inserted; other children stay out.
TEST_F(NXWXVideoComponentTest, TheScalableChildFollowsFullScreenAndOtherChildrenStayOut) {
  // Created before the video so that the video starts as the second child; the last check depends
  // on that.
  ASSERT_EQ(components().createComponent({{"type", "div"}, {"ref", "a"}}), "");
  const auto video =
      create({{"type", "video"}, {"ref", "v"}, {"style", {{"width", 750}, {"height", 400}}}});
  ASSERT_EQ(components().createComponent({{"type", "o-scalable"}, {"ref", "c"}, {"parent", "v"}}),
            "");
  ASSERT_EQ(components().createComponent({{"type", "text"}, {"ref", "t"}, {"parent", "v"}}), "");
  const Ref<WXComponent> cover = components().componentForRef("c");
  const Ref<WXComponent> text = components().componentForRef("t");
  const Ref<WXH5VideoPlayView> player = video->videoContext()->videoPlayView();
  EXPECT_EQ(cover->view()->superview(), player);
  EXPECT_EQ(text->view()->superview(), nullptr);
  // Read before the first full-screen request, as it is the size the cover must return to in both
  // rounds.
  const CGSize inline_ = video->view()->frame().size;
  const CGSize screen = UIScreen::mainScreen()->bounds().size;

  struct Case {
    long direction;
    CGSize size;
  };
  // Direction 0 keeps the screen's sides and 90 swaps them, so a w by h screen gives a cover of h
  // by w.
  const Case cases[] = {{0, screen}, {90, {screen.height, screen.width}}};  // degrees
  for (const Case& c : cases) {
    EXPECT_EQ(components().callComponentMethod("v", "requestFullScreen",
                                               Json::array({{{"direction", c.direction}}})),
              "");
    // The request only marks the nodes; the new size is applied by the layout that runs while the
    // clock advances, hence the check before and after it.
    EXPECT_TRUE(cover->flexCssNode().isDirty());
    EXPECT_TRUE(video->flexCssNode().isDirty());  // the ancestors are marked too
    app_.advance(0.5);
    EXPECT_FALSE(cover->flexCssNode().isDirty());
    EXPECT_EQ(cover->view()->frame().size, c.size) << c.direction;
    EXPECT_EQ(components().callComponentMethod("v", "exitFullScreen", Json::array()), "");
    app_.advance(0.5);
    EXPECT_EQ(cover->view()->frame().size, inline_) << c.direction;
  }
  // Back in its container, which is put back first among its siblings (it came after "a").
  EXPECT_EQ(player->superview(), video->view());
  // The player was moved out for full screen, and on its return the container goes to the front,
  // ahead of "a".
  EXPECT_EQ(components().rootView()->subviews().front(), video->view());
}

}  // namespace
