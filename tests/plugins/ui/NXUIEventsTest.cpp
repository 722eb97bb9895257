/*
 * Follows a host notification until it becomes an event in a page. A test creates a window from
 * "main", registers event names through execMethod, posts on the default center and reads the
 * messages collected on a callback id. Registrations and messages add up during a test, so checks
 * compare counts or read the last message. The loop must run between a trigger and its check. The
 * last tests start from the back key and from simulated touches instead.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/uikit/UIUserSimulator.h"
#include "tests/plugins/ui/NXUIFixture.h"

namespace {

class NXUIEventsTest : public NXUIFixture {
 protected:
  // The event arrives on the callback id that `caller` holds for the window, so two pages can hear
  // one window separately.
  void listen(const std::string& window, const std::string& event,
              const std::string& caller = "main") {
    exec("NWindow", "addEventListener", Json::array({window, Json::array({event})}), caller);
  }
  void post(const std::string& name, const Ref<NSObject>& object, Json userInfo = nullptr) {
    NSNotificationCenter::defaultCenter().postNotificationName(name, object, userInfo);
    app().runUntilIdle();
  }
  // What "main" heard on the callback id it gave window "w" at creation.
  Json heard() {
    Json events = Json::array();
    for (const auto& result : results("cb")) {
      // One callback id serves a whole series of events, so each message has to ask for it to be
      // kept.
      EXPECT_EQ(result["keepCallback"], true);
      events.push_back(result["message"]);
    }
    return events;
  }
};

TEST_F(NXUIEventsTest, HostPostsBecomeEventsWithTheirArguments) {
  create("w");
  struct Case {
    const char* event;
    const char* notification;
    Json userInfo;
    Json args;  // null: no "args"
  };
  // A string as userInfo gives no args, as the "edge" row shows. The Move row's {"x": 12} comes
  // out with private_args naming window "w" ahead of it, while the End row's own private_args
  // stays 1. Key order matters here, since ordered_json compares objects in sequence.
  const std::vector<Case> cases{
      {"close", MVRCoreAppFrameDidCloseNotificationKey, nullptr, nullptr},
      {"show", MVRCoreAppFrameShowNotificationKey, nullptr, nullptr},
      {"maskClick", MVRCoreAppFrameMaskClickNotificationKey, nullptr, nullptr},
      {"recovery", MVRCoreAppFrameRecoveryEventName, nullptr, nullptr},
      {"slideBounce",
       MVRCoreAppFrameSlideBounceNotificationKey,
       {{"status", "end"}},
       {{"status", "end"}}},
      {"slideBounce", MVRCoreAppFrameSlideBounceNotificationKey, "edge", nullptr},
      {"popGesture",
       MVRCoreAppFramePopGestureMoveNotificationKey,
       {{"x", 12}},
       {{"private_args", {{"uuid", "w"}, {"id", nullptr}, {"extras", Json::object()}}}, {"x", 12}}},
      {"popGesture",
       MVRCoreAppFramePopGestureEndNotificationKey,
       {{"private_args", 1}},
       {{"private_args", 1}}},
  };
  for (const Case& c : cases) {
    listen("w", c.event);
    const std::size_t before = heard().size();
    post(c.notification, frame("w"), c.userInfo);
    const Json events = heard();
    ASSERT_EQ(events.size(), before + 1) << c.event;
    Json expected{{"evt", c.event}};
    if (!c.args.is_null()) expected["args"] = c.args;
    EXPECT_EQ(events.back(), expected) << c.event;
    // slideBounce and popGesture have two rows each. Without this removal the second row would
    // find two registrations and receive two messages.
    exec("NWindow", "removeEventLisenter", Json::array({"w", Json::array({c.event})}));
  }
}

TEST_F(NXUIEventsTest, ProgressIsAPercentOfTheReportedFraction) {
  create("w");
  listen("w", "progressChanged");
  // This notification carries an array of frame and number in place of the frame. 0.42 is reported
  // as 0.42 * 100 = 42, and the null object posted next must add no event.
  post(MVRCoreAppFrameProgressChangeNotificationKey,
       NSArray::arrayWithObjects({frame("w"), NSNumber::numberWithDouble(0.42)}));
  post(MVRCoreAppFrameProgressChangeNotificationKey, nullptr);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_DOUBLE_EQ(heard()[0]["args"]["progress"].get<double>(), 42);
}

TEST_F(NXUIEventsTest, LoadStatesOfANewWindowArriveInOrder) {
  // Registration goes by id and works before the window exists. It comes first here because the
  // earliest load states could pass before a later registration.
  for (const char* event : {"loading", "loaded", "rendering", "rendered"}) listen("w", event);
  create("w");
  app().runUntilIdle();
  Json names = Json::array();
  for (const auto& event : heard()) names.push_back(event["evt"]);
  EXPECT_EQ(names, Json::array({"loading", "loaded", "rendering", "rendered"}));
}

TEST_F(NXUIEventsTest, EveryListeningEntryHearsAndOneRemovalDropsThemAll) {
  create("w");
  create("p");
  // create() gave "cb" to "main" only, so "p" needs its own callback id for "w" before it can hear
  // anything.
  exec("NWindow", "setcallbackid", Json::array({"w", Json::array({"pcb"})}), "p");
  listen("w", "hide");
  listen("w", "hide");
  listen("w", "hide", "p");
  post(MVRCoreAppFrameHideNotificationKey, frame("w"));
  EXPECT_EQ(heard().size(), 2u);
  EXPECT_EQ(results("pcb", "p").size(), 1u);
  // The removal covers both of main's entries but stops at the calling page: after the second post
  // main stays at 2 messages while "p" goes from 1 to 2.
  exec("NWindow", "removeEventLisenter", Json::array({"w", Json::array({"hide"})}));
  post(MVRCoreAppFrameHideNotificationKey, frame("w"));
  EXPECT_EQ(heard().size(), 2u);
  EXPECT_EQ(results("pcb", "p").size(), 2u);
}

TEST_F(NXUIEventsTest, ClosedWindowsStayListedAndAnnounceTheirClose) {
  create("w");
  listen("w", "close");
  exec("NWindow", "close", Json::array({"w", Json::array({"none", 0})}));
  app().advance(0.1);
  EXPECT_EQ(heard(), Json::array({{{"evt", "close"}}}));
}

TEST_F(NXUIEventsTest, OtherApplicationsWindowsAndUnknownNamesAreIgnored) {
  create("w");
  listen("w", "show");
  listen("w", "nonsense");
  exec("NWindow", "addEventListener", Json::array({"w", Json::array({7})}));
  exec("NWindow", "addEventListener", Json::array({"w"}));
  TestApp other{Json{{"UI", "NXUI"}}};
  // The foreign frame also has the id "w", so matching by id alone would deliver its "show" here.
  // The empty result needs the owning application to be compared too.
  auto stranger = other.context()->appWindow()->openFrame("w", "w", "");
  post(MVRCoreAppFrameShowNotificationKey, stranger);
  EXPECT_TRUE(heard().empty());
}

TEST_F(NXUIEventsTest, SearchInputAndGroupSelectionGoByIdWithoutApplicationCheck) {
  create("w");
  for (const char* event : {"titleNViewSearchInputFocusChanged", "titleNViewSearchInputChanged"})
    listen("w", event);
  struct Case {
    const char* notification;
    Json focus;
    Json args;
  };
  // Focus is true just for the string "true": the string "false" and the boolean true both come
  // out as false. The posts below carry a null object, so the window is found through NwindowId.
  const std::vector<Case> cases{
      {MVRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey, "true", {{"focus", true}}},
      {MVRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey,
       "false",
       {{"focus", false}}},
      {MVRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey, true, {{"focus", false}}},
      {MVRCoreAppFrameTitleNViewSearchInputChangedNotificationKey, nullptr, {{"text", "abc"}}},
  };
  for (const Case& c : cases) {
    post(c.notification, nullptr, {{"NwindowId", "w"}, {"text", "abc"}, {"focus", c.focus}});
    ASSERT_FALSE(heard().empty());
    EXPECT_EQ(heard().back()["args"], c.args) << c.focus;
  }
  post(MVRCoreAppFrameTitleNViewSearchInputChangedNotificationKey, nullptr, {{"NwindowId", "x"}});
  EXPECT_EQ(heard().size(), cases.size());

  // No group "g" is created; the id and main's callback id for it are enough. The posted `page` 2
  // arrives as `selectIndex` 2, and the post for "h" adds no message.
  app().frame("main")->setCallbackId_forFrame("gcb", "g");
  listen("g", "selectchanged");
  post(H5CoreWebviewGroupSelectchanged, nullptr, {{"id", "g"}, {"page", 2}});
  post(H5CoreWebviewGroupSelectchanged, nullptr, {{"id", "h"}, {"page", 1}});
  ASSERT_EQ(results("gcb").size(), 1u);
  EXPECT_EQ(results("gcb")[0]["message"],
            Json({{"evt", "selectchanged"}, {"args", {{"selectIndex", 2}}}}));
}

TEST_F(NXUIEventsTest, NothingIsDeliveredAfterTheListeningPageIsReleased) {
  create("w");
  create("p");
  listen("w", "show", "p");
  // Held weakly so that lock() tells whether closing the frame destroyed the plugin. A strong
  // reference left in an observer or a registration would make the check fail.
  WeakRef<NXUI> plugin = std::static_pointer_cast<NXUI>(ui("p").self());
  window()->closeFrame("p");
  EXPECT_EQ(plugin.lock(), nullptr);
  post(MVRCoreAppFrameShowNotificationKey, frame("w"));
  EXPECT_TRUE(heard().empty());
}

TEST_F(NXUIEventsTest, TheBackKeyGoesToThePageWhileItsRegistrationsLast) {
  create("w");
  exec("NWindow", "show", Json::array({"w", Json::array({"none", 0})}));
  exec("NWindow", "setcallbackid", Json::array({"main", Json::array({"keys"})}));
  auto launch = app().frame("main");
  EXPECT_FALSE(ui().handleKeyEvent_withArgs(0, nullptr)) << "no registration yet";
  listen("main", "back");
  EXPECT_TRUE(ui().canHandleKeyEvent("back")) << "pending until the page has loaded";
  ui().handleWebviewLoaded();
  EXPECT_TRUE(ui().canHandleKeyEvent("back"));
  // The value 1 is refused and adds no message, so the single result below stems from the 0 sent
  // through the frame's delegate.
  EXPECT_FALSE(ui().handleKeyEvent_withArgs(1, nullptr));
  EXPECT_TRUE(launch->keyEventDelegate()->handleKeyEvent(0));
  ASSERT_EQ(results("keys").size(), 1u);
  EXPECT_EQ(results("keys")[0]["message"],
            Json({{"evt", "back"}, {"args", {{"keyType", "backbutton"}, {"keyCode", ""}}}}));

  // Loading a page drops its key registrations. Had the earlier one lasted, the two removals below
  // would leave one of three and the key would still be handled.
  launch->loadURL("main.html");
  app().runUntilIdle();
  listen("main", "back");
  listen("main", "back");
  // Unlike the window events above, a removal of "back" takes away one registration at a time:
  // two, then one, then none.
  exec("NWindow", "removeEventLisenter", Json::array({"main", Json::array({"back"})}));
  EXPECT_TRUE(ui().canHandleKeyEvent("back")) << "one registration left";
  exec("NWindow", "removeEventLisenter", Json::array({"main", Json::array({"back"})}));
  EXPECT_FALSE(ui().canHandleKeyEvent("back"));

  window()->showFrame(launch);
  EXPECT_FALSE(window()->handleBackKey());
  app().advance(0.1);
  EXPECT_EQ(frame("w"), nullptr)
      << "untaken, the key closes the top window that is not the launch window";
  EXPECT_FALSE(window()->handleBackKey());
  app().advance(0.1);
  EXPECT_NE(frame("main"), nullptr);
}

TEST_F(NXUIEventsTest, TheUsersEdgeDragAndMaskTapArePostedAsEvents) {
  putOnScreen();
  create("w", {{"popGesture", "close"}, {"mask", "rgba(0,0,0,0.5)"}});
  for (const char* event : {"popGesture", "maskClick", "close"}) listen("w", event);
  exec("NWindow", "show", Json::array({"w", Json::array({"none", 0})}));
  app().runUntilIdle();
  UIUserSimulator::perform({{"tap", {200, 400}}});
  app().advance(1);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0], Json({{"evt", "maskClick"}}));

  // The screen is 390 points wide, so half is 195. This drag ends at x = 150 and is cancelled; the
  // next one ends at 300 and closes the window.
  UIUserSimulator::perform({{"touch", {{2, 400, 0}, {60, 400, 50}, {150, 400, 100}}}});
  app().advance(1);
  EXPECT_NE(frame("w"), nullptr) << "released before half the width: the window stays";
  UIUserSimulator::perform({{"touch", {{2, 400, 0}, {100, 400, 50}, {300, 400, 100}}}});
  app().advance(1);
  EXPECT_EQ(frame("w"), nullptr);
  Json names = Json::array();
  Json results = Json::array();
  for (const auto& event : heard()) {
    names.push_back(event["evt"]);
    // popGesture events that carry no result are passed over, which leaves one outcome for each
    // drag.
    if (event["evt"] == "popGesture" && event["args"].contains("result"))
      results.push_back(event["args"]["result"]);
  }
  EXPECT_EQ(results, Json::array({"cancel", "close"}));
  EXPECT_EQ(names.back(), "close");
  EXPECT_EQ(heard()[1]["args"]["private_args"]["uuid"], "w");
}

}  // namespace
