/*
 * Exercises pickers, text input, the navigation bar and the display link. Two delegate classes
 * turn callbacks into log lines, and comparing the log shows which calls were made, in what order
 * and how often. Text tests first make a control the first responder, since typing goes nowhere
 * without it. The display link test moves the run loop's clock by set amounts and checks the times
 * of the ticks.
 */
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/CADisplayLink.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIImagePickerController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {

// A text delegate whose answers a test switches, logging what it is asked and told.
class TextDelegate : public NSObject {
  OBJC_CLASS(TextDelegate, NSObject);
  // Logs nothing, so a refused start of editing leaves no trace in the log.
  bool shouldBegin(Ref<NSObject>) { return begin; }
  // Logs location, length and new text. An insertion has length 0 and a deletion has empty text.
  // The line is written before the answer is given, so refused changes are logged too.
  bool shouldChange(Ref<NSObject>, NSRange range, std::string text) {
    log.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) +
                  " '" + text + "'");
    return change;
  }
  bool shouldReturn(Ref<NSObject>) {
    log.push_back("return");
    return true;
  }
  void didBegin(Ref<NSObject>) { log.push_back("began"); }
  void didEnd(Ref<NSObject>) { log.push_back("ended"); }
  bool begin = true;
  bool change = true;
  std::vector<std::string> log;
};
OBJC_IMPLEMENT(TextDelegate) {
  // Field and view selectors share handlers. For text views just the begin and change questions
  // are registered, so a view adds no "began", "ended" or "return" lines.
  builder.method<&TextDelegate::shouldBegin>("textFieldShouldBeginEditing:")
      .method<&TextDelegate::shouldChange>(
          "textField:shouldChangeCharactersInRange:replacementString:")
      .method<&TextDelegate::shouldReturn>("textFieldShouldReturn:")
      .method<&TextDelegate::didBegin>("textFieldDidBeginEditing:")
      .method<&TextDelegate::didEnd>("textFieldDidEndEditing:")
      .method<&TextDelegate::shouldBegin>("textViewShouldBeginEditing:")
      .method<&TextDelegate::shouldChange>("textView:shouldChangeTextInRange:replacementText:");
}

// Counts how each picker ended.
class PickerDelegate : public NSObject {
  OBJC_CLASS(PickerDelegate, NSObject);
  void picked(Ref<NSObject>, Ref<NSObject>) { log.push_back("picked"); }
  void cancelled(Ref<NSObject>) { log.push_back("cancelled"); }
  std::vector<std::string> log;
};
OBJC_IMPLEMENT(PickerDelegate) {
  // Each handler takes as many arguments as its selector has colons: the picker and its result for
  // a pick, the picker alone for a cancel.
  builder.method<&PickerDelegate::picked>("documentPicker:didPickDocumentsAtURLs:")
      .method<&PickerDelegate::cancelled>("documentPickerWasCancelled:")
      .method<&PickerDelegate::picked>("imagePickerController:didFinishPickingMediaWithInfo:")
      .method<&PickerDelegate::cancelled>("imagePickerControllerDidCancel:");
}

class UIBasicControlsTest : public UIKitFixture {};

TEST_F(UIBasicControlsTest, PickerShellsEndOnceThroughTheirDelegates) {
  auto delegate = objc_new<PickerDelegate>();
  auto documents =
      objc_new<UIDocumentPickerViewController>()->initWithDocumentTypes_inMode({"public.data"}, 42);
  EXPECT_EQ(documents->documentPickerMode(), UIDocumentPickerModeImport);  // unknown mode
  documents->setDelegate(delegate);
  // An empty list still counts as a pick, and the cancel after it must be ignored. The image
  // picker below gets the reverse order, so four calls leave two log lines.
  documents->pickDocumentsAtURLs(NSArray::arrayWithObjects({}));
  documents->cancel();
  auto images = objc_new<UIImagePickerController>();
  // 9 is no known source, and the picker falls back to the photo library.
  images->setSourceType(9);
  EXPECT_EQ(images->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
  images->setDelegate(delegate);
  images->cancel();
  images->finishPickingWithInfo(nullptr);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"picked", "cancelled"}));
}

TEST_F(UIBasicControlsTest, TextFieldAsksItsDelegateAndCountsInUTF16) {
  auto field = objc_new<UITextField>();
  auto delegate = objc_new<TextDelegate>();
  field->setDelegate(delegate);
  auto changes = countNotifications(UITextFieldTextDidChangeNotification);

  delegate->begin = false;
  EXPECT_FALSE(field->becomeFirstResponder());
  field->insertText("x");  // not editing: the keyboard is not there
  EXPECT_EQ(field->text(), "");

  delegate->begin = true;
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("é");
  // "é" takes one unit, so this goes in at location 1. The delete that follows asks for range 1,2
  // and removes both halves of the surrogate pair together.
  field->insertText("😀");  // two UTF-16 units
  field->deleteBackward();
  delegate->change = false;
  field->insertText("z");
  // In a field a newline asks the return question instead of the change question, and is not
  // inserted.
  field->insertText("\n");
  EXPECT_EQ(field->text(), "é");
  // Two insertions and one deletion; the refused "z" posts nothing.
  EXPECT_EQ(*changes, 3);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"began", "change 0,0 'é'", "change 1,0 '😀'",
                                                     "change 1,2 ''", "change 1,0 'z'", "return"}));
  field->setText("set in code");  // asks nobody
  EXPECT_EQ(delegate->log.size(), 6u);
  EXPECT_TRUE(field->resignFirstResponder());
  EXPECT_EQ(delegate->log.back(), "ended");
}

TEST_F(UIBasicControlsTest, TextViewTakesNewlinesAndStopsEditingWhenMadeReadOnly) {
  auto text = objc_new<UITextView>();
  auto field = objc_new<UITextField>();
  // No delegate is set, and editing starts without one.
  ASSERT_TRUE(text->becomeFirstResponder());
  text->insertText("a");
  text->insertText("\n");
  EXPECT_EQ(text->text(), "a\n");
  ASSERT_TRUE(field->becomeFirstResponder());  // takes over
  EXPECT_FALSE(text->isEditing());
  text->setEditable(false);
  EXPECT_FALSE(text->becomeFirstResponder());
}

TEST_F(UIBasicControlsTest, NavigationBarShowsTitlesAndItsBackButtonPops) {
  auto window = objc_new<UIWindow>();
  window->setFrame(CGRectMake(0, 0, 320, 480));
  auto first = objc_new<UIViewController>();
  first->setTitle("Inbox");
  auto navigation = objc_new<UINavigationController>()->initWithRootViewController(first);
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  Ref<UINavigationBar> bar = navigation->navigationBar();
  EXPECT_EQ(bar->titleLabel()->text(), "Inbox");
  // The root controller has nothing to go back to.
  EXPECT_TRUE(bar->backButton()->isHidden());

  auto second = objc_new<UIViewController>();
  second->setTitle("Mail");
  navigation->pushViewController_animated(second, true);
  // The bar changes at once, before the animated push has run its course.
  EXPECT_EQ(bar->titleLabel()->text(), "Mail");
  EXPECT_EQ(bar->backButton()->currentTitle(), "Inbox");
  // Lets the push animation finish before the back button is measured and tapped.
  loop().runUntilIdle();
  const CGRect back = bar->backButton()->bounds();
  UITouchSimulator::tap(
      bar->backButton()->convertToScreen({CGRectGetMidX(back), CGRectGetMidY(back)}));
  // The loop is not run after the tap, so the pop must have updated the top controller and the
  // title already.
  EXPECT_EQ(navigation->topViewController(), first);
  EXPECT_EQ(bar->titleLabel()->text(), "Inbox");
}

TEST_F(UIBasicControlsTest, DisplayLinkTicksOnTheClockUntilInvalidated) {
  std::vector<double> ticks;
  Ref<CADisplayLink> link = CADisplayLink::displayLinkWithBlock([&](const Ref<CADisplayLink>& l) {
    ticks.push_back(l->timestamp());
    // The link is stopped from inside its own callback, through the argument, because the outer
    // variable has been cleared by then.
    if (ticks.size() == 4) l->invalidate();
  });
  link->setPreferredFramesPerSecond(20);
  link->addToRunLoop_forMode(nullptr, "default");
  link = nullptr;  // the run loop keeps it
  const double start = RunLoopClock::now();
  // At 20 frames a second a tick falls every 0.05 s, so 0.21 s covers those at 0.05, 0.10, 0.15
  // and 0.20 with a little to spare.
  loop().runFor(0.21);
  ASSERT_EQ(ticks.size(), 4u);
  EXPECT_NEAR(ticks[0] - start, 0.05, 1e-9);
  EXPECT_NEAR(ticks[3] - start, 0.2, 1e-9);
  // Long enough for about four more ticks if the link were still running.
  loop().runFor(0.2);
  EXPECT_EQ(ticks.size(), 4u);
}

}  // namespace
