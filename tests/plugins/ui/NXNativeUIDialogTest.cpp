/*
 * Opens action sheets, confirms, prompts and alerts through page calls, taps them as a simulated
 * user and compares the payloads that reach each callback id. The calls go through the fixture,
 * whose helpers move the clock on by a second so that a presentation or dismissal is over before
 * the screen is read. Answers pile up per callback id for the length of a test, so loops that
 * compare a whole answer list build a fresh id for each round. Several tests repeat their table
 * for generation codes 3 and 2, a shared device setting that must be set before the dialog is
 * opened.
 */
#include <gtest/gtest.h>

#include "host/H5CoreAlertViewController.h"
#include "host/KJDeviceOSInfo.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIScreen.h"
#include "tests/plugins/ui/NXNativeUIFixture.h"

namespace {

class NXNativeUIDialogTest : public NXNativeUIFixture {
 protected:
  // Leaves a null page id out of the argument list altogether, so the plugin sees two arguments
  // instead of three. Tests that read the answers pass their own callback id; the default suits
  // those that only look at the sheet.
  void sheet(Json options, const std::string& cb = "as1", Json pageId = nullptr) {
    Json args = Json::array({options, cb});
    if (!pageId.is_null()) args.push_back(pageId);
    call("actionSheet", Json::array({nullptr, args}));
  }
};

// The destructive button sits in the middle on purpose: a generation that moves it to the front
// then lists it at a place that differs from its page index. Its style is in capitals, while other
// tables use lower case.
const nlohmann::ordered_json kFileButtons = nlohmann::ordered_json::array(
    {{{"title", "Copy"}}, {{"title", "Delete"}, {"style", "DESTRUCTIVE"}}, {{"title", "Mail"}}});

// The answer follows the order the page gave, not the order on screen: cancel is 0 and the buttons
// count from 1. Generation 3 lists cancel first and then page order; generation 2 lists
// destructive buttons first and cancel last. So Delete, second in the page's list, is drawn first
// on generation 2 and still answers 2.
TEST_F(NXNativeUIDialogTest, ActionSheetAnswersThePageIndexOnBothGenerations) {
  struct Case {
    Json buttons;
    Json cancel;
    std::vector<std::string> shown3, shown2;  // as listed on each generation
    std::vector<std::pair<std::string, long>> taps;
  };
  const Json twoDestructive = Json::array(
      {{{"title", "A"}, {"style", "destructive"}}, {{"title", "B"}, {"style", "destructive"}}});
  // A null cancel means the sheet has no cancel row, and the buttons still count from 1. In the
  // last case the title 7 is shown as text, while the bare 5 takes up index 2, which is why Z
  // answers 3.
  const std::vector<Case> cases{
      {kFileButtons,
       "Cancel",
       {"Cancel", "Copy", "Delete", "Mail"},
       {"Delete", "Copy", "Mail", "Cancel"},
       {{"Delete", 2}, {"Copy", 1}, {"Mail", 3}, {"Cancel", 0}}},
      {twoDestructive, "No", {"No", "A", "B"}, {"A", "B", "No"}, {{"A", 1}, {"B", 2}, {"No", 0}}},
      {Json::array(), "", {"Cancel"}, {"Cancel"}, {{"Cancel", 0}}},
      {kFileButtons,
       nullptr,
       {"Copy", "Delete", "Mail"},
       {"Delete", "Copy", "Mail"},
       {{"Mail", 3}, {"Delete", 2}}},
      // A button without a text title keeps its place, untitled.
      {Json::array({{{"title", 7}}, 5, {{"title", "Z"}}}),
       nullptr,
       {"7", "", "Z"},
       {"7", "", "Z"},
       {{"Z", 3}, {"7", 1}}},
  };
  for (long gen : {3L, 2L}) {
    generation(gen);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      // A tap closes the sheet, so each tap needs a newly opened one.
      for (std::size_t t = 0; t < c.taps.size(); ++t) {
        SCOPED_TRACE("generation " + std::to_string(gen) + " case " + std::to_string(i) + " tap " +
                     c.taps[t].first);
        // Generation, case and tap are single digits here, so joining them gives distinct ids:
        // cb312 is generation 3, case 1, tap 2. A repeated id would bring back earlier answers and
        // break the one-element comparison below.
        const std::string cb = "cb" + std::to_string(gen) + std::to_string(i) + std::to_string(t);
        Json options{{"buttons", c.buttons}};
        if (!c.cancel.is_null()) options["cancel"] = c.cancel;
        sheet(options, cb);
        EXPECT_EQ(frontTitles(), gen >= 3 ? c.shown3 : c.shown2);
        user({{"tap", c.taps[t].first}});
        EXPECT_EQ(answers(cb), Json::array({c.taps[t].second}));
        // The sheet has to be gone before the next round, or the titles read there could belong to
        // this one.
        EXPECT_EQ(frontAlert(), nullptr);
      }
    }
  }
}

TEST_F(NXNativeUIDialogTest, DestructiveButtonIsDrawnRed) {
  generation(3);
  sheet({{"title", "File"}, {"cancel", "Cancel"}, {"buttons", kFileButtons}});
  Ref<UIAlertController> alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  // Index 2 is Delete because generation 3 puts cancel at 0 and Copy at 1. Leaving out the cancel
  // option would shift both indexes down by one.
  EXPECT_EQ(alert->actions()[2]->style(), UIAlertActionStyleDestructive);
  EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyleDefault);
  EXPECT_EQ(alert->title(), "File");
}

TEST_F(NXNativeUIDialogTest, EmptySheetShowsNothingAndShortArgumentsReadAsAbsent) {
  for (long gen : {3L, 2L}) {
    generation(gen);
    sheet(Json::object(), "e1");
    // Buttons and cancel of the wrong type count as not given, which leaves nothing to list, just
    // as with an empty options object.
    sheet({{"buttons", "x"}, {"cancel", Json::array()}}, "e2");
    call("actionSheet", Json::array({nullptr}));
    call("actionSheet", Json::array({nullptr, Json::array()}));
    call("actionSheet", Json::array({nullptr, "nonsense"}));
    // One check covers all five calls: nothing taps or closes in between, so a sheet opened by an
    // earlier call would still be in front.
    EXPECT_EQ(frontAlert(), nullptr);
  }
  EXPECT_EQ(answers("e1"), Json::array());
}

// On the pad idiom the sheet is anchored to a rectangle in the page's frame. A popover option that
// is missing, is not an object or has no width falls back to a one-point square at the middle of
// the bottom edge.
TEST_F(NXNativeUIDialogTest, PopoverAnchorsAtTheRectangleOrTheBottomMiddle) {
  generation(3);
  UIDeviceSettings::current().idiom = UIUserInterfaceIdiomPad;
  struct Case {
    Json popover;
    CGRect expected;
  };
  const CGRect frame = app().frame("main")->bounds();
  const CGRect bottomMiddle = CGRectMake(CGRectGetMidX(frame), CGRectGetMaxY(frame), 1, 1);
  const std::vector<Case> cases{
      {{{"left", 10}, {"top", 20}, {"width", 30}, {"height", 40}}, CGRectMake(10, 20, 30, 40)},
      {{{"left", 10}, {"top", 20}, {"width", 0}, {"height", 40}}, bottomMiddle},
      {"string", bottomMiddle},
      {nullptr, bottomMiddle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.popover.dump());
    Json options{{"buttons", kFileButtons}};
    if (!c.popover.is_null()) options["popover"] = c.popover;
    sheet(options);
    Ref<UIAlertController> alert = frontAlert();
    ASSERT_NE(alert, nullptr);
    Ref<UIPopoverPresentationController> popover = alert->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->sourceView(), app().frame("main"));
    EXPECT_EQ(popover->sourceRect(), c.expected);
    // Dismissed directly because no answer matters here. The clock must then pass the dismissal,
    // so that the next case finds its own sheet in front and not this one.
    alert->dismissViewControllerAnimated_completion(false, nullptr);
    app().advance(1);
  }
}

// Closing by page id answers -1 and forgets the id, so a second close adds nothing. Choosing a
// button does not forget it: after Mail answers 3, a close still adds -1, giving 3 and then -1.
TEST_F(NXNativeUIDialogTest, CloseByPageIdAnswersMinusOneEvenAfterAChoice) {
  for (long gen : {3L, 2L}) {
    SCOPED_TRACE(gen);
    generation(gen);
    const std::string cb = "c" + std::to_string(gen);
    sheet({{"buttons", kFileButtons}}, cb, "s1");
    call("_NativeObj_close", Json::array({"s1"}));
    EXPECT_EQ(frontAlert(), nullptr);
    EXPECT_EQ(answers(cb), Json::array({-1}));
    // An id already closed, one never used, a number and an empty argument list all have to leave
    // the answers as they were.
    call("_NativeObj_close", Json::array({"s1"}));
    call("_NativeObj_close", Json::array({"unknown"}));
    call("_NativeObj_close", Json::array({7}));
    call("_NativeObj_close", Json::array());
    EXPECT_EQ(answers(cb), Json::array({-1}));

    const std::string kept = "k" + std::to_string(gen);
    sheet({{"buttons", kFileButtons}}, kept, "s2");
    user({{"tap", "Mail"}});
    call("_NativeObj_close", Json::array({"s2"}));
    EXPECT_EQ(answers(kept), Json::array({3, -1}));
  }
}

// The third argument is either a title, with the buttons in the fourth, or an options object
// holding both. Indexes start at 0 here, unlike the action sheet: Later, third of three, answers
// 2. Buttons that are not an array give the default pair, where Cancel answers 1. Only a vertical
// alignment of top or bottom brings up the custom view; center, a number or none uses the system
// alert.
TEST_F(NXNativeUIDialogTest, ConfirmFormsChooseTheViewAndAnswerTheIndex) {
  struct Case {
    Json args;
    std::string tap;
    long answer;
    bool custom;
  };
  const std::vector<Case> cases{
      {Json::array({"Sure?", "cb", "T", Json::array({"Yes", "No", "Later"})}), "Later", 2, false},
      {Json::array({"Sure?", "cb", "T", "not buttons"}), "Cancel", 1, false},
      {Json::array({"Sure?", "cb", "T", Json::array()}), "OK", 0, false},
      {Json::array(
           {"Sure?", "cb", {{"verticalAlign", "center"}, {"buttons", Json::array({"A", "B"})}}}),
       "B", 1, false},
      {Json::array(
           {"Sure?", "cb", {{"verticalAlign", "bottom"}, {"buttons", Json::array({"A", "B"})}}}),
       "B", 1, true},
      {Json::array({"Sure?", "cb", {{"verticalAlign", "top"}, {"title", "Top"}}}), "Cancel", 1,
       true},
      {Json::array({"Sure?", "cb", {{"verticalAlign", 2}}}), "OK", 0, false},
      {Json::array({"Sure?", "cb"}), "OK", 0, false},
  };
  for (long gen : {3L, 2L}) {
    generation(gen);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE("generation " + std::to_string(gen) + " case " + std::to_string(i));
      // The table is used again for the second generation, so the id is replaced in a copy.
      Json args = c.args;
      const std::string cb = "cf" + std::to_string(gen) + std::to_string(i);
      args[1] = cb;
      call("confirm", Json::array({nullptr, args}));
      // Has to be read before the tap, which takes the dialog away. The cast gives null for a
      // system alert, and that is how the two kinds are told apart.
      auto custom = std::dynamic_pointer_cast<H5CoreAlertViewController>(
          UIViewController::currentShowingViewController());
      EXPECT_EQ(custom != nullptr, c.custom);
      user({{"tap", c.tap}});
      EXPECT_EQ(answers(cb), Json::array({c.answer}));
      // Covers both kinds of dialog; frontAlert would see only the system alert and miss a custom
      // view left open.
      EXPECT_FALSE(dialogShown());
    }
  }
}

TEST_F(NXNativeUIDialogTest, CustomConfirmSitsAtItsEdge) {
  const double height = UIScreen::mainScreen()->bounds().size.height;
  for (const char* align : {"top", "bottom"}) {
    call("confirm", Json::array({nullptr, Json::array({"m", "cb", {{"verticalAlign", align}}})}));
    auto custom = std::dynamic_pointer_cast<H5CoreAlertViewController>(
        UIViewController::currentShowingViewController());
    ASSERT_NE(custom, nullptr);
    const CGRect panel = custom->panel()->frame();
    // Compares the panel's upper edge with the middle of the screen, so the exact margin may
    // change without breaking the test.
    if (std::string(align) == "top") {
      EXPECT_LT(panel.origin.y, height / 2);
    } else {
      EXPECT_GT(panel.origin.y, height / 2);
    }
    user({{"tap", "OK"}});
  }
}

// The answer carries the text as well as a button index counted from 0, and Cancel reports both
// too. Custom buttons come fifth; typing x and tapping Two gives message x with index 1.
TEST_F(NXNativeUIDialogTest, PromptAnswersTheTypedTextAndTheButton) {
  struct Case {
    Json args;
    std::string typed, tap;
    Json answer;
  };
  const std::vector<Case> cases{
      {Json::array({"Name?", "cb", "T", "your name"}),
       "Ada",
       "OK",
       {{"message", "Ada"}, {"index", 0}}},
      {Json::array({"Name?", "cb"}), "", "Cancel", {{"message", ""}, {"index", 1}}},
      {Json::array({"Name?", "cb", "T", "p", Json::array({"One", "Two"})}),
       "x",
       "Two",
       {{"message", "x"}, {"index", 1}}},
  };
  for (long gen : {3L, 2L}) {
    generation(gen);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      SCOPED_TRACE("generation " + std::to_string(gen) + " case " + std::to_string(i));
      Json args = c.args;
      const std::string cb = "p" + std::to_string(gen) + std::to_string(i);
      args[1] = cb;
      call("prompt", Json::array({nullptr, args}));
      // Without a type line the field stays untouched, which checks what the prompt reports when
      // the user enters nothing.
      if (!c.typed.empty()) user({{"type", c.typed}});
      user({{"tap", c.tap}});
      EXPECT_EQ(answers(cb), Json::array({c.answer}));
    }
  }
}

TEST_F(NXNativeUIDialogTest, AlertAnswersItsIndexAndShortArraysStillShow) {
  call("alert", Json::array({nullptr, Json::array({"Hello", "a1", "Hi", "Fine"})}));
  EXPECT_EQ(frontAlert()->title(), "Hi");
  user({{"tap", "Fine"}});
  EXPECT_EQ(answers("a1"), Json::array({{{"index", 0}}}));

  call("alert", Json::array({nullptr, Json::array({"Hello", "a2"})}));
  EXPECT_EQ(frontTitles(), std::vector<std::string>{"OK"});
  user({{"tap", "OK"}});
  EXPECT_EQ(answers("a2"), Json::array({{{"index", 0}}}));

  // Values that are not strings are turned into text for the message and the button: true becomes
  // "true" and 3.5 becomes "3.5". The callback id is a number here, so only the display is
  // checked.
  call("alert", Json::array({nullptr, Json::array({true, 12, {{"x", 1}}, 3.5})}));
  EXPECT_EQ(frontAlert()->message(), "true");
  EXPECT_EQ(frontTitles(), std::vector<std::string>{"3.5"});
  user({{"tap", "3.5"}});
}

// Each dialog belongs to page p2, whose frame is closed while the dialog is open. After that
// nothing may be delivered, whether the dialog went away with the page or, as with the generation
// 3 alert, stays up and is tapped.
TEST_F(NXNativeUIDialogTest, ReleaseDismissesOpenDialogsAndLaterTapsAreHarmless) {
  struct Case {
    long gen;
    std::string action;
    Json args;
    bool staysOnScreen;  // a manager alert is left, unanswerable
  };
  const std::vector<Case> cases{
      {3, "confirm", Json::array({"m", "cb", {{"verticalAlign", "bottom"}}}), false},
      {3, "actionSheet", Json::array({{{"buttons", kFileButtons}}, "cb", "s"}), false},
      {2, "actionSheet", Json::array({{{"buttons", kFileButtons}}, "cb", "s"}), false},
      {2, "prompt", Json::array({"m", "cb"}), false},
      {3, "alert", Json::array({"m", "cb"}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action + " " + std::to_string(c.gen));
    generation(c.gen);
    window()->showFrame(app().frame("p2"));
    call(c.action, Json::array({nullptr, c.args}), "p2");
    ASSERT_TRUE(dialogShown());
    std::vector<Json> delivered;
    // Set only once the dialog is open, so that the list holds just what closing the page and the
    // later tap cause.
    window()->setListener([&delivered](const Ref<MVRCoreAppFrame>&, const Json& entry) {
      delivered.push_back(entry);
    });
    app().closeFrame("p2");
    // Gives the dismissal time to finish; checked at once, a dialog on its way out could still
    // count as shown.
    app().advance(1);
    EXPECT_EQ(dialogShown(), c.staysOnScreen);
    user({{"tap", "OK"}});
    EXPECT_TRUE(delivered.empty());
    // The listener refers to a list that ends with this round, so it must be removed before the
    // next one starts.
    window()->setListener(nullptr);
  }
}

}  // namespace
