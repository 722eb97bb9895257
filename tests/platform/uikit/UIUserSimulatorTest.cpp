/*
 * Drives UIUserSimulator with one-line JSON commands against a small real window and checks what
 * the controls, recognisers and pickers did. The fixture builds a 100 by 200 key window holding a
 * label and a button. A test then sends text through run(), which parses it, has it checked and
 * performs it. Effects come back by two routes: the button's handler counts into taps, and printed
 * output is collected in printed. Work that waits for the loop is observed after the test has run
 * the loop itself.
 */
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDatePicker.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {

using Json = UIUserSimulator::Json;

class UIUserSimulatorTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    window = objc_new<UIWindow>();
    window->setFrame(CGRectMake(0, 0, 100, 200));
    root = objc_new<UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    label = objc_new<UILabel>();
    label->setFrame(CGRectMake(10, 10, 80, 20));
    label->setText("Hello");
    button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setFrame(CGRectMake(10, 40, 80, 30));
    button->setTitle_forState("Go", UIControlStateNormal);
    button->addHandler_forControlEvents([this](const Ref<UIControl>&, UIControlEvents) { ++taps; },
                                        UIControlEventTouchUpInside);
    root->view()->addSubview(label);
    root->view()->addSubview(button);
    UIUserSimulator::setOutput([this](const Json& line) { printed.push_back(line); });
  }

  // The line must pass check() before perform() sees it. The assertion leaves this helper alone
  // when it fails, so the calling test carries on to its own expectations.
  static void run(const std::string& text) {
    const Json line = Json::parse(text);
    ASSERT_EQ(UIUserSimulator::check(line), "") << text;
    UIUserSimulator::perform(line);
  }

  Ref<UIWindow> window;
  Ref<UIViewController> root;
  Ref<UILabel> label;
  Ref<UIButton> button;
  int taps = 0;
  std::vector<Json> printed;
};

TEST_F(UIUserSimulatorTest, TreeListsVisibleViewsInScreenPoints) {
  auto hidden = objc_new<UIView>();
  hidden->setHidden(true);
  root->view()->addSubview(hidden);
  button->setAccessibilityLabel("go button");
  loop().runUntilIdle();  // lays the button out
  run(R"({"tree": true})");
  ASSERT_EQ(printed.size(), 1u);
  // Frames are in window coordinates, not relative to the parent: the button's inner title label
  // fills the button and so reports [10, 40, 80, 30] rather than [0, 0, 80, 30]. The hidden view
  // has no entry here.
  const Json expected = Json::parse(R"({"tree": [
    {"class": "UIWindow", "frame": [0, 0, 100, 200], "children": [
      {"class": "UIView", "frame": [0, 0, 100, 200], "children": [
        {"class": "UILabel", "frame": [10, 10, 80, 20], "text": "Hello", "children": []},
        {"class": "UIButton", "frame": [10, 40, 80, 30], "text": "Go", "label": "go button",
         "enabled": true, "selected": false, "children": [
          {"class": "UILabel", "frame": [10, 40, 80, 30], "text": "Go", "children": []}]}]}]}]})");
  EXPECT_EQ(printed[0], expected) << printed[0].dump(1);

  run(R"({"tree": true, "all": true})");  // hidden views too
  // Three children now: the label, the button and the hidden view added above.
  EXPECT_EQ(printed[1]["tree"][0]["children"][0]["children"].size(), 3u);
}

TEST_F(UIUserSimulatorTest, TapFindsTheFrontMostViewShowingTheText) {
  button->setAccessibilityLabel("go button");
  run(R"({"tap": "Go"})");
  loop().runUntilIdle();
  EXPECT_EQ(taps, 1);
  // The centre of the button: 10 + 80 / 2 = 50 and 40 + 30 / 2 = 55.
  run(R"({"tap": [50, 55]})");
  EXPECT_EQ(taps, 2);
  run(R"({"tap": "go button"})");  // the accessibility label
  EXPECT_EQ(taps, 3);
  // A disabled button no longer counts as showing the text, so the tap finds no target, reports
  // that on stderr and leaves the count at 3.
  button->setEnabled(false);
  testing::internal::CaptureStderr();
  run(R"({"tap": "Go"})");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing shows \"Go\""), std::string::npos);
  EXPECT_EQ(taps, 3);
}

// Taps of a count are one multi-tap gesture: a double-tap recogniser hears them.
TEST_F(UIUserSimulatorTest, TapCountMakesOneMultiTap) {
  auto pad = objc_new<UIView>();
  // The pad covers the lower half of the window, clear of the label and button, so (50, 150) is
  // its centre.
  pad->setFrame(CGRectMake(0, 100, 100, 100));
  root->view()->addSubview(pad);
  auto doubleTap = objc_new<UITapGestureRecognizer>();
  doubleTap->setNumberOfTapsRequired(2);
  int doubles = 0;
  doubleTap->addHandler([&](const Ref<UIGestureRecognizer>& r) {
    if (r->state() == UIGestureRecognizerStateEnded) ++doubles;
  });
  pad->addGestureRecognizer(doubleTap);
  run(R"({"tap": [50, 150]})");
  // A second on the loop separates this lone tap from the pair that follows, so it cannot serve as
  // the first half of a double tap.
  loop().runFor(1);
  EXPECT_EQ(doubles, 0);
  run(R"({"tap": [50, 150], "count": 2})");
  loop().runUntilIdle();
  EXPECT_EQ(doubles, 1);
  // Three taps in one gesture still give the button three separate touch-up events.
  run(R"({"tap": "Go", "count": 3})");
  EXPECT_EQ(taps, 3);
}

TEST_F(UIUserSimulatorTest, TypeGoesToTheAlertsFirstFieldOrTheFirstResponder) {
  auto field = objc_new<UITextField>();
  field->setFrame(CGRectMake(10, 80, 80, 30));
  root->view()->addSubview(field);
  run(R"({"tap": [50, 95]})");  // tapping the field starts editing
  EXPECT_TRUE(field->isFirstResponder());
  // The JSON escape \b is a backspace, and it removes a whole character: "héllo" becomes "héll",
  // then "!" is appended.
  run(R"({"type": "héllo\b!"})");
  EXPECT_EQ(field->text(), "héll!");

  auto alert = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      "Name?", "", UIAlertControllerStyleAlert);
  alert->addTextFieldWithConfigurationHandler(nullptr);
  root->presentViewController_animated_completion(alert, false, nullptr);
  // The text field was the first responder before the alert appeared, yet the alert's field gets
  // the text and the earlier field keeps its own.
  run(R"({"type": "Ann"})");
  EXPECT_EQ(alert->textFields()[0]->text(), "Ann");
  EXPECT_EQ(field->text(), "héll!");
}

TEST_F(UIUserSimulatorTest, MalformedLinesAreRefusedWithAReason) {
  // Each entry is valid JSON with a known command but a wrong value: a wrong type, a count that is
  // zero, fractional or too large, a file name that is empty or leaves the folder, or a date with
  // month 13 or no T.
  const char* bad[] = {
      R"({"tap": 5})",
      R"({"tap": [1]})",
      R"({"tap": [1, 2], "count": 0})",
      R"({"tap": [1, 2], "count": 1.5})",
      R"({"tap": [1, 2], "count": 11})",
      R"({"longPress": "x", "ms": "1"})",
      R"({"type": 3})",
      R"({"touch": []})",
      R"({"touch": [[1, 2]]})",
      R"({"pinch": [1, 2]})",
      R"({"tree": "yes"})",
      R"({"snapshot": "../x.png"})",
      R"({"snapshot": ".."})",
      R"({"snapshot": ""})",
      R"({"snapshot": 1})",
      R"({"select": "1"})",
      R"({"select": 1, "component": 0.5})",
      R"({"date": "2030-13-01T10:00"})",
      R"({"date": "2030-01-01 10:00"})",
  };
  for (const char* text : bad) {
    const Json line = Json::parse(text);
    // Recognising a line and accepting it are separate steps. A malformed command is still claimed
    // by handles(), so its sender gets a reason, while a line with no known command is not
    // claimed.
    EXPECT_TRUE(UIUserSimulator::handles(line));
    EXPECT_NE(UIUserSimulator::check(line), "") << text;
  }
  EXPECT_FALSE(UIUserSimulator::handles(Json::parse(R"({"feature": "A", "action": "b"})")));
}

TEST_F(UIUserSimulatorTest, DateSetsTheFrontMostDatePickerInLocalTime) {
  auto picker = objc_new<UIDatePicker>();
  picker->setFrame(CGRectMake(0, 100, 100, 80));
  root->view()->addSubview(picker);
  run(R"({"date": "2030-05-06T07:08"})");
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0, so 130 and 4 mean May 2030. The -1 further
  // down lets mktime work out whether daylight saving applies.
  parts.tm_year = 130;
  parts.tm_mon = 4;
  parts.tm_mday = 6;
  parts.tm_hour = 7;
  parts.tm_min = 8;
  parts.tm_isdst = -1;
  EXPECT_EQ(picker->date().timeIntervalSince1970(), static_cast<double>(std::mktime(&parts)));
}

TEST_F(UIUserSimulatorTest, SnapshotWritesTheScreenAsPNGInItsFolder) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvo-snapshots-" + std::to_string(getpid()));
  UIUserSimulator::setSnapshotFolder(folder.string());
  run(R"({"snapshot": "home.png"})");
  UIUserSimulator::setSnapshotFolder("");
  std::ifstream file(folder / "home.png", std::ios::binary);
  std::string magic(8, '\0');
  file.read(magic.data(), 8);
  // The eight bytes that begin a PNG file. Binary mode matters above, because the signature holds
  // line-ending bytes that a text stream may translate.
  EXPECT_EQ(magic, std::string("\x89PNG\r\n\x1a\n", 8));
  std::filesystem::remove_all(folder);
}

}  // namespace
