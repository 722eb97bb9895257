/*
 * Tests for the date, time and list pickers that a page opens through the plugin. Date and time
 * pickers are found as the view controller in front, while the list picker is a view held by the
 * plugin. The tests open a picker, read its settings, drive it with simulated taps and turns, and
 * compare what was recorded under the callback ids. Table loops close the picker at the end of
 * each pass, so that the next pass reads a new one. Dates are compared as text, which makes the
 * device time zone part of the setup.
 */
#include <gtest/gtest.h>

#include "host/MVRUIDateTimePickerViewController.h"
#include "host/ZVKJDate.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIScreen.h"
#include "tests/plugins/ui/NXNativeUIFixture.h"

namespace {

class NXNativeUIPickerTest : public NXNativeUIFixture {
 protected:
  void SetUp() override {
    NXNativeUIFixture::SetUp();
    // Formatted dates depend on the device zone. Fixing it at UTC+9 keeps the expected texts
    // independent of the machine that runs the tests.
    ASSERT_TRUE(UIDeviceSettings::current().setTimeZone("Asia/Tokyo"));
  }
  // The cast gives null both when nothing is presented and when another kind of controller is in
  // front, so a null result means no date or time picker is showing there.
  static Ref<MVRUIDateTimePickerViewController> front() {
    return std::dynamic_pointer_cast<MVRUIDateTimePickerViewController>(
        UIViewController::currentShowingViewController());
  }
  // A missing limit becomes the text "none", so it fails as a readable mismatch instead of
  // dereferencing an empty optional.
  static std::string shown(std::optional<NSDate> date) {
    return date ? ZVKJDate::formatDate(*date) : "none";
  }
  // The ids after the data serve, in this order, cancelling, confirming and turning a wheel.
  void showPicker(const Json& data) {
    call("showPicker", Json::array({data, "cancel", "ok", "change"}));
  }
};

TEST_F(NXNativeUIPickerTest, DateOptionsBecomeRangeAndInitialDate) {
  struct Case {
    Json options;
    std::string minimum, maximum, initial;  // empty initial: the current date
  };
  // Months count from zero: startMonth 0 is January and endMonth 11 is December. A startDay left
  // out becomes the first of the month, and years given as text are ignored in favour of the
  // defaults. In the last row month 12 of 2021 is January 2022, whose day 0 is the day before its
  // first, 31 December 2021.
  const std::vector<Case> cases{
      {nullptr, "1900/01/01 00:00:00", "9999/12/31 00:00:00", ""},
      {{{"startYear", 2000}, {"startMonth", 0}, {"endYear", 2030}, {"endMonth", 11}, {"endDay", 1}},
       "2000/01/01 00:00:00",
       "2030/12/01 00:00:00",
       ""},
      {{{"setYear", 2020}, {"setMonth", 11}, {"setDay", 24}},
       "1900/01/01 00:00:00",
       "9999/12/31 00:00:00",
       "2020/12/24 00:00:00"},
      {{{"setYear", "2020"}, {"startYear", "2000"}},
       "1900/01/01 00:00:00",
       "9999/12/31 00:00:00",
       ""},
      // Out-of-range parts roll over as the calendar does.
      {{{"setYear", 2021}, {"setMonth", 12}, {"setDay", 0}},
       "1900/01/01 00:00:00",
       "9999/12/31 00:00:00",
       "2021/12/31 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    call("pickDate", Json::array({"k", Json::array({"d", c.options})}));
    Ref<MVRUIDateTimePickerViewController> picker = front();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->datePicker()->datePickerMode(), UIDatePickerModeDate);
    EXPECT_EQ(shown(picker->datePicker()->minimumDate()), c.minimum);
    EXPECT_EQ(shown(picker->datePicker()->maximumDate()), c.maximum);
    const std::string initial =
        c.initial.empty() ? ZVKJDate::formatDate(NSDate::date()) : c.initial;
    // Ten characters cover the date alone. The time of day is left out because the expected
    // current date is read here, after the picker took its own.
    EXPECT_EQ(shown(picker->datePicker()->date()).substr(0, 10), initial.substr(0, 10));
    // Closes this picker, so that front finds the next row's picker and not this one.
    user({{"tap", "Cancel"}});
  }
}

TEST_F(NXNativeUIPickerTest, PickedDateIsFormattedInTheDeviceZone) {
  // Second zero is midnight in UTC; reading 09:00 shows that the zone from SetUp is in force.
  EXPECT_EQ(ZVKJDate::formatDate(NSDate::dateWithTimeIntervalSince1970(0)), "1970/01/01 09:00:00");
  call("pickDate", Json::array({"k", Json::array({"d1", {{"title", "When"}}})}));
  user({{"date", "2024-03-05T14:07"}});
  user({{"tap", "OK"}});
  // The answer keeps the entered time of day even though pickDate opens the wheel in date mode,
  // and the seconds come out as 00.
  EXPECT_EQ(answers("d1"), Json::array({"2024/03/05 14:07:00"}));
  EXPECT_EQ(front(), nullptr);
}

TEST_F(NXNativeUIPickerTest, TimeOptionsChooseModeAndPreset) {
  struct Case {
    Json options;
    UIDatePickerMode mode;
    double countDown;
    std::string time;  // the preset's time of day, empty when none
  };
  // Without is24Hour the picker runs in count-down mode, and the preset becomes a duration: 8 *
  // 3600 + 30 * 60 = 30600 seconds. With is24Hour false it shows a time of day and the duration
  // stays 0. A preset needs both parts as numbers, so hours alone, or minutes given as the text
  // "30", set nothing.
  const std::vector<Case> cases{
      {{{"__hours", 8}, {"__minutes", 30}}, UIDatePickerModeCountDownTimer, 30600, "08:30:00"},
      {{{"__hours", 8}, {"__minutes", 30}, {"is24Hour", false}},
       UIDatePickerModeTime,
       0,
       "08:30:00"},
      {{{"__hours", 8}}, UIDatePickerModeCountDownTimer, 0, ""},
      {{{"__hours", 8}, {"__minutes", "30"}}, UIDatePickerModeCountDownTimer, 0, ""},
      {nullptr, UIDatePickerModeCountDownTimer, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    call("pickTime", Json::array({"k", Json::array({"t", c.options})}));
    Ref<MVRUIDateTimePickerViewController> picker = front();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->datePicker()->datePickerMode(), c.mode);
    EXPECT_EQ(picker->datePicker()->countDownDuration(), c.countDown);
    if (!c.time.empty()) {
      // Skips the eleven characters of the date and the space after it, leaving the time of day.
      EXPECT_EQ(shown(picker->datePicker()->date()).substr(11), c.time);
    }
    user({{"tap", "Cancel"}});
  }
}

TEST_F(NXNativeUIPickerTest, CountDownAnswersTodayAtTheChosenTime) {
  call("pickTime", Json::array({"k", Json::array({"t1", nullptr})}));
  // The day entered here is deliberately not today: only 09:15 may survive into the answer, which
  // carries today's date.
  user({{"date", "2000-01-01T09:15"}});
  user({{"tap", "OK"}});
  const Json answer = answers("t1");
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0], ZVKJDate::formatDate(NSDate::date()).substr(0, 11) + "09:15:00");
}

TEST_F(NXNativeUIPickerTest, CancelAnswersMinusTwoAndEachPickAnswersItsOwnCallback) {
  call("pickDate", Json::array({"k1", Json::array({"first", nullptr})}));
  Ref<MVRUIDateTimePickerViewController> first = front();
  // Dismissed directly instead of through a button, so neither OK nor Cancel runs and "first" must
  // stay without an answer, even after the second picker is confirmed.
  first->dismissViewControllerAnimated_completion(false, nullptr);  // the page moved on
  app().advance(1);
  call("pickDate",
       Json::array({"k2", Json::array({"second", Json{{"setYear", 2020}, {"setDay", 1}}})}));
  user({{"tap", "OK"}});
  // setMonth was left out, and the result lands in the month before January: year 2020 with day 1
  // gives 1 December 2019.
  EXPECT_EQ(answers("second"), Json::array({"2019/12/01 00:00:00"}));
  EXPECT_EQ(answers("first"), Json::array());

  call("pickDate", Json::array({"k1", Json::array({"third", nullptr})}));
  user({{"tap", Json::array({100, 100})}});  // the backdrop cancels
  // Reads the whole entry and not just the message, because cancelling is recognised by its status
  // as well as by its code.
  const Json cancelled = app().results("third");
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0]["status"], 2);
  EXPECT_EQ(cancelled[0]["message"]["code"], -2);
}

TEST_F(NXNativeUIPickerTest, TabletAnchorsThePopover) {
  // Set before the call, because the test inspects the presentation that pickDate creates.
  UIDeviceSettings::current().idiom = UIUserInterfaceIdiomPad;
  call("pickDate",
       Json::array(
           {"k", Json::array({"d",
                              {{"popover",
                                {{"left", 10.7}, {"top", 20}, {"width", 30}, {"height", 40}}}}})}));
  Ref<MVRUIDateTimePickerViewController> picker = front();
  ASSERT_NE(picker, nullptr);
  ASSERT_NE(picker->popoverPresentationController(), nullptr);
  // The fraction is cut off, not rounded: left 10.7 becomes 10.
  EXPECT_EQ(picker->popoverPresentationController()->sourceRect(), CGRectMake(10, 20, 30, 40));
}

TEST_F(NXNativeUIPickerTest, ListPickerDataTable) {
  struct Case {
    Json data;
    long columns;
    Json answer;             // "OK" without turning
    std::vector<long> rows;  // shown
  };
  // The wheel and the answer treat values differently. Value 5 for a column of three rows shows
  // row 0 but is still answered as 5, and the column without a value is filled with 0, giving 5
  // and 0. The text "x" counts as 0. Surplus values are kept, so one column with 0, 4, 9 answers
  // all three. One entry that is not a column leaves the picker without columns.
  const std::vector<Case> cases{
      {{{"range", {{"a", "b", "c"}, {"x", "y"}}}, {"value", {5}}}, 2, {5, 0}, {0, 0}},
      {{{"range", {{"a", "b"}, "not a column"}}, {"value", {1}}}, 0, {1}, {}},
      {{{"range", {{1, 2}, {true, nullptr}}}, {"value", {"x", 1}}}, 2, {0, 1}, {0, 1}},
      {"not data", 0, Json::array(), {}},
      {{{"range", {{"a"}}}, {"value", {0, 4, 9}}}, 1, {0, 4, 9}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.dump());
    showPicker(c.data);
    Ref<ZVNXPickerView> picker = plugin().listPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->picker()->numberOfComponents(), c.columns);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(picker->picker()->selectedRowInComponent(static_cast<long>(i)), c.rows[i]);
    }
    user({{"tap", "OK"}});
    ASSERT_FALSE(answers("ok").empty());
    // Answers under "ok" pile up over the loop, so the latest one belongs to this row.
    EXPECT_EQ(answers("ok").back(), c.answer);
  }
  showPicker({{"range", {{1, 2}, {true, nullptr}}}});
  // The arguments are row, then column: row 1 of column 1 is the null entry, which has an empty
  // title, while row 0 holds true and is shown as its text.
  EXPECT_EQ(plugin().listPicker()->picker()->titleForRow_forComponent(1, 1), "");
  EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(
                plugin().listPicker()->picker()->viewForRow_forComponent(0, 1))
                ->text(),
            "true");
}

TEST_F(NXNativeUIPickerTest, ListPickerReopensOnlyOnceTheLastHasLeft) {
  showPicker({{"range", {{"a"}}}});
  // The tap is performed directly and time is moved by hand, so that the next call arrives 0.2
  // seconds into the closing, while the plugin still holds the old picker.
  UIUserSimulator::perform({{"tap", "OK"}});
  app().advance(0.2);
  app().call("NativeUI.showPicker", Json::array({{{"range", {{"z"}}}}, "c2", "o2", "ch2"}));
  // The call made during the closing is dropped, not queued: the old range is still there now, and
  // 0.2 seconds later the plugin holds no picker at all.
  EXPECT_EQ(plugin().listPicker()->dataRange(), Json::array({{"a"}}));
  app().advance(0.2);
  EXPECT_EQ(plugin().listPicker(), nullptr);
  showPicker({{"range", {{"z"}}}});
  EXPECT_EQ(plugin().listPicker()->dataRange(), Json::array({{"z"}}));
  // The arrays are spelled out because the JSON library reads a braced list of two-element lists
  // that start with text as an object: p and q would become a key and its value instead of one
  // column.
  call("updatePicker",
       Json::array({{{"range", Json::array({Json::array({"p", "q"})})}, {"value", {1}}}}));
  EXPECT_EQ(plugin().listPicker()->picker()->selectedRowInComponent(0), 1);
}

TEST_F(NXNativeUIPickerTest, ListPickerChangesAndBackdrop) {
  showPicker({{"range", {{"a", "b", "c"}, {"x", "y"}}}, {"value", {2, 0}}});
  Ref<ZVNXPickerView> picker = plugin().listPicker();
  const CGRect screen = UIScreen::mainScreen()->bounds();
  // The sheet spans the full width and ends flush with the bottom edge, so its top lies 260 + 34
  // points above it.
  EXPECT_EQ(picker->pickerView()->frame(),
            CGRectMake(0, screen.size.height - 260 - 34, screen.size.width, 260 + 34));
  // A change reports the rows of all columns, not just the turned one. From 2, 0 the first turn
  // gives 2, 1 and the second gives 0, 1.
  user({{"select", 1}, {"component", 1}});
  user({{"select", 0}, {"component", 0}});
  const Json changes = app().results("change");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0]["message"], Json::array({2, 1}));
  EXPECT_EQ(changes[1]["message"], Json::array({0, 1}));
  EXPECT_EQ(changes[1]["keepCallback"], true);

  user({{"tap", Json::array({100, 100})}});  // the backdrop
  EXPECT_EQ(answers("cancel"), Json::array({0}));
  EXPECT_EQ(answers("ok"), Json::array());
  // The local reference keeps the view alive, so leaving the screen is checked through its
  // superview.
  EXPECT_EQ(picker->superview(), nullptr);
}

TEST_F(NXNativeUIPickerTest, ReleaseHidesTheListPickerWithoutAnswers) {
  // A second frame brings its own plugin, which can be closed while the fixture's window stays in
  // place.
  window()->showFrame(app().frame("p2"));
  call("showPicker", Json::array({{{"range", {{"a"}}}}, "c", "o", "ch"}), "p2");
  // Held weakly so that the test itself does not keep the picker alive; a failed lock after the
  // frame closes then proves that nothing else holds it.
  WeakRef<ZVNXPickerView> picker = plugin("p2").listPicker();
  std::vector<Json> delivered;
  window()->setListener(
      [&delivered](const Ref<MVRCoreAppFrame>&, const Json& entry) { delivered.push_back(entry); });
  app().closeFrame("p2");
  app().advance(1);
  EXPECT_EQ(picker.lock(), nullptr);
  EXPECT_TRUE(delivered.empty());
  // The listener refers to a local vector and must be removed before that vector goes out of
  // scope.
  window()->setListener(nullptr);
}

}  // namespace
