/*
 * Checks the short toast messages and the waiting dialog: how page options turn into view
 * settings, when the views leave the screen and what the callbacks hear. Toasts are read back from
 * the plugin right after the call, since they hide by the clock, while waiting dialogs stay until
 * a close, a tap or the release of their page. Closing a waiting dialog answers 0 to its callback,
 * but releasing the page answers nothing. Each page's plugin holds at most one waiting dialog, so
 * a test must close one before opening the next on the same page.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "host/MVRAppInfo.h"
#include "platform/uikit/UITouchSimulator.h"
#include "tests/plugins/ui/NXNativeUIFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

class NXNativeUIFeedbackTest : public NXNativeUIFixture {
 protected:
  // Skips the fixture's own call helper, which would move the clock on by a second and use up part
  // of the toast's display time.
  Ref<H5QUIToast> toast(const Json& message, const Json& options) {
    app().call("NativeUI.toast", Json::array({nullptr, Json::array({message, options})}));
    return plugin().curToast();
  }
  // The id in front of the inner argument list becomes the view's UUID; the callback id comes last
  // inside that list.
  void waiting(const std::string& cb, const Json& options = Json::object(),
               const std::string& frame = "main", const Json& title = "Loading") {
    call("WaitingView", Json::array({"w-" + cb, Json::array({title, options, cb})}), frame);
  }
  // A view that was taken down no longer reports the fixture's window, and a null view counts as
  // off screen.
  bool onScreen(const Ref<UIView>& view) { return view != nullptr && view->window() == screen(); }
};

// Option words match in either case, and options that are not an object give the defaults. Only a
// long duration changes the time, from 2 to 3.5 seconds. An icon size may be a number or a pixel
// text, so 24 and "20px" give 24 and 20, while "50%" and "tall" give 0.
TEST_F(NXNativeUIFeedbackTest, ToastOptionsBecomeItsSettings) {
  struct Case {
    Json options;
    long type, layout, align, vertical;
    double autoHide, iconWidth, iconHeight;
  };
  using T = H5QUIToast;
  const std::vector<Case> cases{
      {nullptr, 0, 0, T::kMiddle, T::kBottom, 2, 0, 0},
      {"not options", 0, 0, T::kMiddle, T::kBottom, 2, 0, 0},
      {{{"type", "RichText"}}, 1, 0, T::kMiddle, T::kBottom, 2, 0, 0},
      {{{"duration", "LONG"}}, 0, 0, T::kMiddle, T::kBottom, 3.5, 0, 0},
      {{{"duration", "short"}, {"style", "INLINE"}}, 0, 1, T::kMiddle, T::kBottom, 2, 0, 0},
      {{{"align", "Right"}, {"verticalAlign", "TOP"}}, 0, 0, T::kRight, T::kTop, 2, 0, 0},
      {{{"align", "left"}, {"verticalAlign", "center"}}, 0, 0, T::kLeft, T::kCenter, 2, 0, 0},
      {{{"align", "middle"}, {"verticalAlign", "bottom"}, {"style", 3}},
       0,
       0,
       T::kMiddle,
       T::kBottom,
       2,
       0,
       0},
      {{{"iconWidth", "50%"}, {"iconHeight", "20px"}}, 0, 0, T::kMiddle, T::kBottom, 2, 0, 20},
      {{{"iconWidth", 24}, {"iconHeight", "tall"}}, 0, 0, T::kMiddle, T::kBottom, 2, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    Ref<H5QUIToast> shown = toast("Saved", c.options);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(onScreen(shown));
    EXPECT_EQ(shown->type(), c.type);
    EXPECT_EQ(shown->layoutMode(), c.layout);
    EXPECT_EQ(shown->alignment(), c.align);
    EXPECT_EQ(shown->verticalAlignment(), c.vertical);
    EXPECT_EQ(shown->autoHideTime(), c.autoHide);
    EXPECT_EQ(shown->imageSize().width, c.iconWidth);
    EXPECT_EQ(shown->imageSize().height, c.iconHeight);
    EXPECT_EQ(shown->labelText(), "Saved");
  }
}

TEST_F(NXNativeUIFeedbackTest, ToastTextColourAndIcon) {
  // Rich text loses its tags and has its entities decoded before it reaches the label.
  Ref<H5QUIToast> rich = toast("<b>Bold</b> &amp; <i>plain</i>",
                               {{"type", "richtext"}, {"richTextStyle", {{"a", 1}}}});
  EXPECT_EQ(rich->labelText(), "Bold & plain");
  EXPECT_EQ(rich->richTextStyle(), Json({{"a", 1}}));
  EXPECT_EQ(toast(12, nullptr)->labelText(), "12");
  EXPECT_EQ(toast(Json::object(), nullptr)->labelText(), "");

  // Colour parts run from 0 to 1, so the full red of ff reads as 1, and a colour given without
  // alpha is opaque.
  Ref<UIColor> red = toast("x", {{"background", "#ff0000"}})->backgroundColor();
  EXPECT_EQ(std::vector<double>({red->red(), red->green(), red->blue(), red->alpha()}),
            std::vector<double>({1, 0, 0, 1}));

  // Icon names are looked up below the application's www folder, so the picture has to be there
  // before the toast is made. The stream is a temporary that closes at the end of its statement,
  // which puts the bytes on disk in time.
  const std::string www = app().context()->appInfo()->wwwPath();
  const ImageBytes png = fixtures::halvesFile(8, 4, ".png");
  std::ofstream(www + "/icon.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  EXPECT_NE(toast("x", {{"icon", "icon.png"}})->iconImage(), nullptr);
  EXPECT_EQ(toast("x", {{"icon", "../../../etc/passwd"}})->iconImage(), nullptr);
  EXPECT_EQ(toast("x", {{"icon", "missing.png"}})->iconImage(), nullptr);
}

TEST_F(NXNativeUIFeedbackTest, ToastHidesOnTheClockAndCloseToastHidesOnlyTheLast) {
  Ref<H5QUIToast> first = toast("one", nullptr);
  Ref<H5QUIToast> longer = toast("two", {{"duration", "long"}});
  app().advance(1.9);
  EXPECT_TRUE(onScreen(first));
  app().advance(0.2);
  EXPECT_FALSE(onScreen(first));
  EXPECT_TRUE(onScreen(longer));
  app().advance(1.5);
  EXPECT_FALSE(onScreen(longer));

  Ref<H5QUIToast> a = toast("a", nullptr);
  Ref<H5QUIToast> b = toast("b", nullptr);
  // This call also moves the clock by one second, still short of the 2 seconds a toast lasts, so b
  // is gone because of the call and not because its time ran out.
  call("closeToast", Json::array());
  EXPECT_TRUE(onScreen(a));
  EXPECT_FALSE(onScreen(b));
  // Drops the test's own hold on the toast, so that the second close runs without the test keeping
  // it alive.
  b = nullptr;
  app().advance(3);
  call("closeToast", Json::array());  // nothing left to hide
}

TEST_F(NXNativeUIFeedbackTest, WaitingDialogOneAtATimeAndItsTitle) {
  waiting("w1", {{"modal", false}});
  Ref<MVRUIWaitingView> view = plugin().waitingView();
  ASSERT_TRUE(onScreen(view));
  EXPECT_EQ(view->detailsLabelText(), "Loading");
  EXPECT_EQ(view->UUID(), "w-w1");
  // The ignored request leaves the first title in place, and its callback is not answered when the
  // dialog closes later.
  waiting("w2", Json::object(), "main", "Other");
  EXPECT_EQ(plugin().waitingView(), view) << "a second one is ignored";
  EXPECT_EQ(view->detailsLabelText(), "Loading");
  call("WaitingView_setTitle", Json::array({nullptr, Json::array({42})}));
  EXPECT_EQ(view->detailsLabelText(), "Loading");
  call("WaitingView_setTitle", Json::array({nullptr, Json::array({"Almost"})}));
  EXPECT_EQ(view->detailsLabelText(), "Almost");
  call("WaitingView_close", Json::array());
  EXPECT_FALSE(onScreen(view));
  EXPECT_EQ(answers("w1"), Json::array({0}));
  EXPECT_EQ(answers("w2"), Json::array());
  // With the dialog gone, another close or title change does nothing, and the first callback keeps
  // its single answer.
  call("WaitingView_close", Json::array());
  call("WaitingView_setTitle", Json::array({nullptr, Json::array({"late"})}));
  EXPECT_EQ(answers("w1"), Json::array({0}));
}

// Closing from one page also closes the dialogs of the others: p2 makes the call, and main's
// dialog goes too.
TEST_F(NXNativeUIFeedbackTest, CloseWaitingAnswersEveryPageBeforeReturning) {
  window()->showFrame(app().frame("p2"));
  waiting("a", Json::object(), "main");
  waiting("b", Json::object(), "p2");
  ASSERT_NE(plugin("p2").waitingView(), nullptr);
  NXNativeUI& caller = plugin("p2");
  // Called on the plugin directly, because the page call helper runs the loop and would hide
  // whether the dialogs are dropped before the method returns.
  caller.closeWaiting(NXMethod::make(Json::array(), "p2"));
  // Answered synchronously; delivery into the frames happens on the loop.
  EXPECT_EQ(plugin("main").waitingView(), nullptr);
  EXPECT_EQ(caller.waitingView(), nullptr);
  app().runUntilIdle();
  EXPECT_EQ(answers("a", "main"), Json::array({0}));
  EXPECT_EQ(answers("b", "p2"), Json::array({0}));
}

TEST_F(NXNativeUIFeedbackTest, ModalSwallowsTapsAndCloseOnTapReportsHidden) {
  // A point near the left edge, about halfway down the 844-point window. The hit test there finds
  // the waiting view only when it is modal, which it is by default.
  const CGPoint corner{20, 400};
  waiting("m");
  Ref<MVRUIWaitingView> modal = plugin().waitingView();
  EXPECT_EQ(screen()->hitTest_withEvent(corner, nullptr), modal);
  call("WaitingView_close", Json::array());

  waiting("n", {{"modal", false}});
  EXPECT_NE(screen()->hitTest_withEvent(corner, nullptr), plugin().waitingView());
  call("WaitingView_close", Json::array());

  waiting("t", {{"closeOnTap", true}});
  // Keeps the view for the check after the tap, when the plugin no longer holds it.
  Ref<MVRUIWaitingView> closing = plugin().waitingView();
  user({{"tap", Json::array({corner.x, corner.y})}});
  EXPECT_FALSE(onScreen(closing));
  EXPECT_EQ(plugin().waitingView(), nullptr);
  EXPECT_EQ(answers("t"), Json::array({0}));
}

TEST_F(NXNativeUIFeedbackTest, ReleaseClosesTheWaitingDialogSilently) {
  window()->showFrame(app().frame("p2"));
  waiting("r", Json::object(), "p2");
  Ref<MVRUIWaitingView> view = plugin("p2").waitingView();
  std::vector<Json> delivered;
  window()->setListener(
      [&delivered](const Ref<MVRCoreAppFrame>&, const Json& entry) { delivered.push_back(entry); });
  app().closeFrame("p2");
  // Checked without moving the clock: the view must leave the screen as part of closing the frame.
  EXPECT_FALSE(onScreen(view));
  call("closeWaiting", Json::array());  // the released page no longer hears it
  EXPECT_TRUE(delivered.empty());
  window()->setListener(nullptr);
}

}  // namespace
