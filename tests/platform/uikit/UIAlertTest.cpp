/*
 * Checks the two old alert classes, which share the UILegacyAlert base, and the newer alert
 * controller. Button numbering is tested on alerts that are never shown, while the other tests
 * show an alert, tap or dismiss it, and read what was logged. Callbacks append to a list in the
 * order they arrive, so comparing the whole list checks their order and number as well as their
 * arguments. After a tap the run loop must be run until idle before the log is read.
 */
#include <string>
#include <vector>

#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulator.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {

// Records the delegate calls of both old alert kinds.
class AlertDelegate : public NSObject {
  OBJC_CLASS(AlertDelegate, NSObject);
  void clicked(Ref<NSObject>, long index) { log.push_back("clicked " + std::to_string(index)); }
  void will(Ref<NSObject>, long index) { log.push_back("will " + std::to_string(index)); }
  void did(Ref<NSObject>, long index) { log.push_back("did " + std::to_string(index)); }
  std::vector<std::string> log;
};
OBJC_IMPLEMENT(AlertDelegate) {
  // Both alert kinds feed the same three methods and the sender is dropped, so the log cannot tell
  // which kind called. A test that uses both has to clear the log in between.
  builder.method<&AlertDelegate::clicked>("alertView:clickedButtonAtIndex:")
      .method<&AlertDelegate::will>("alertView:willDismissWithButtonIndex:")
      .method<&AlertDelegate::did>("alertView:didDismissWithButtonIndex:")
      .method<&AlertDelegate::clicked>("actionSheet:clickedButtonAtIndex:")
      .method<&AlertDelegate::will>("actionSheet:willDismissWithButtonIndex:")
      .method<&AlertDelegate::did>("actionSheet:didDismissWithButtonIndex:");
}

class UIAlertTest : public UIKitFixture {
 protected:
  // Taps the button through the screen, the way a finger would.
  static void tapButton(const Ref<UIView>& button) {
    // The centre is taken in the button's own coordinates and then converted, so the tap lands
    // wherever the alert has been laid out.
    const CGRect b = button->bounds();
    UITouchSimulator::tap(button->convertToScreen({CGRectGetMidX(b), CGRectGetMidY(b)}));
  }
};

TEST_F(UIAlertTest, OldAlertAndSheetIndexes) {
  // One row of titles and the numbering they must give. An empty cancel or destructive title adds
  // no button, and -1 is the index of a button that is not there.
  struct Case {
    const char* kind;
    std::string cancel, destructive;
    std::vector<std::string> others;
    long cancelIndex, destructiveIndex, firstOther, count;
    std::vector<std::string> titles;
  };
  // Alerts put the cancel button first; sheets put the destructive one first and cancel last. In
  // the fourth row Delete is 0, A and B are 1 and 2, and Cancel is 3, which makes four buttons
  // with the first other at 1.
  const Case cases[] = {
      {"alert", "Cancel", "", {"A", "B"}, 0, -1, 1, 3, {"Cancel", "A", "B"}},
      {"alert", "", "", {"A"}, -1, -1, 0, 1, {"A"}},
      {"alert", "Cancel", "", {}, 0, -1, -1, 1, {"Cancel"}},
      {"sheet", "Cancel", "Delete", {"A", "B"}, 3, 0, 1, 4, {"Delete", "A", "B", "Cancel"}},
      {"sheet", "Cancel", "", {"A"}, 1, -1, 0, 2, {"A", "Cancel"}},
      {"sheet", "", "Delete", {}, -1, 0, -1, 1, {"Delete"}},
      {"sheet", "Cancel", "Delete", {}, 1, 0, -1, 2, {"Delete", "Cancel"}},
  };
  for (const Case& c : cases) {
    // Several rows share a kind, so the row's position in the table is added to tell them apart in
    // a failure.
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(&c - cases));
    Ref<UILegacyAlert> alert;
    // The destructive index is read from sheets alone; for alerts this stays at -1, as their rows
    // expect.
    long destructive = -1;
    if (std::string(c.kind) == "alert") {
      alert = objc_new<UIAlertView>()
                  ->initWithTitle_message_delegate_cancelButtonTitle_otherButtonTitles(
                      "T", "M", nullptr, c.cancel, c.others);
    } else {
      auto sheet =
          objc_new<UIActionSheet>()
              ->initWithTitle_delegate_cancelButtonTitle_destructiveButtonTitle_otherButtonTitles(
                  "T", nullptr, c.cancel, c.destructive, c.others);
      destructive = sheet->destructiveButtonIndex();
      alert = sheet;
    }
    EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(destructive, c.destructiveIndex);
    EXPECT_EQ(alert->firstOtherButtonIndex(), c.firstOther);
    // A wrong count ends the test here, before titles are compared for buttons that may not exist.
    ASSERT_EQ(alert->numberOfButtons(), c.count);
    for (long i = 0; i < c.count; ++i) EXPECT_EQ(alert->buttonTitleAtIndex(i), c.titles[i]);
    // One past the last button is answered with an empty title.
    EXPECT_EQ(alert->buttonTitleAtIndex(c.count), "");
    // The return value is the new button's index, which equals the old count. In a sheet it even
    // follows Cancel: the fourth row gets index 4.
    EXPECT_EQ(alert->addButtonWithTitle("Later"), c.count);  // added buttons come last
  }
}

TEST_F(UIAlertTest, TappingAButtonClicksButDismissingInCodeDoesNot) {
  auto delegate = objc_new<AlertDelegate>();
  auto alert =
      objc_new<UIAlertView>()->initWithTitle_message_delegate_cancelButtonTitle_otherButtonTitles(
          "Title", "Message", delegate, "Cancel", {"OK", "More"});
  alert->show();
  ASSERT_TRUE(alert->isVisible());
  Ref<UIAlertController> shown = alert->alertController();
  // Cancel takes index 0 in an alert, so actions()[1] is OK and the log must say 1.
  tapButton(shown->buttonForAction(shown->actions()[1]));
  loop().runUntilIdle();
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));
  EXPECT_FALSE(alert->isVisible());

  delegate->log.clear();
  auto sheet =
      objc_new<UIActionSheet>()
          ->initWithTitle_delegate_cancelButtonTitle_destructiveButtonTitle_otherButtonTitles(
              "Pick", delegate, "Cancel", "Delete", {"Keep"});
  sheet->showInView(nullptr);
  // Delete is 0, Keep is 1 and Cancel is 2, hence the 2 in the log. The loop is not run here, so
  // an unanimated dismissal has to deliver both calls before it returns.
  sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), false);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"will 2", "did 2"}));
  sheet->dismissWithClickedButtonIndex_animated(0, false);  // no longer shown: nothing
  EXPECT_EQ(delegate->log.size(), 2u);
}

TEST_F(UIAlertTest, AlertControllerRunsTheTappedActionAfterDismissal) {
  auto window = objc_new<UIWindow>();
  window->setFrame(UIScreen::mainScreen()->bounds());
  auto root = objc_new<UIViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  Ref<UIAlertController> alert = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      "Title", "", UIAlertControllerStyleAlert);
  std::vector<std::string> ran;
  auto ok = UIAlertAction::actionWithTitle_style_handler(
      "OK", UIAlertActionStyleDefault, [&](const Ref<UIAlertAction>& a) {
        // Notes whether the root still presents the alert at the moment the handler runs; "OK
        // gone" therefore proves that dismissal came first.
        ran.push_back(a->title() + (root->presentedViewController() ? " shown" : " gone"));
      });
  alert->addAction(ok);
  alert->addAction(
      UIAlertAction::actionWithTitle_style_handler("No", UIAlertActionStyleCancel, nullptr));
  // OK and No are already in, so a second cancel action has to leave the count at 2.
  alert->addAction(
      UIAlertAction::actionWithTitle_style_handler("Also no", UIAlertActionStyleCancel, nullptr));
  EXPECT_EQ(alert->actions().size(), 2u);  // one cancel action at most
  alert->addTextFieldWithConfigurationHandler(
      [](const Ref<UITextField>& field) { field->setPlaceholder("Name"); });
  // Read before the alert is presented, so the configuration handler must not wait for
  // presentation.
  EXPECT_EQ(alert->textFields()[0]->placeholder(), "Name");

  root->presentViewController_animated_completion(alert, false, nullptr);
  tapButton(alert->buttonForAction(ok));
  loop().runUntilIdle();
  EXPECT_EQ(ran, std::vector<std::string>{"OK gone"});
  // Called directly because the alert has left the screen and there is no button to tap.
  alert->tapAction(ok);  // once only
  loop().runUntilIdle();
  EXPECT_EQ(ran.size(), 1u);

  Ref<UIAlertController> sheet = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      "", "", UIAlertControllerStyleActionSheet);
  sheet->addTextFieldWithConfigurationHandler(nullptr);
  EXPECT_TRUE(sheet->textFields().empty());  // sheets have no text fields
}

}  // namespace
