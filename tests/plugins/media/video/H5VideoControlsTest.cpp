/*
 * Checks the small player controls without a player: the two switches and the overlay that shows
 * seek progress or the replay button. Taps are stood in for by sending UIControlEventTouchUpInside
 * straight to a control, and the results are read from handlers, from a counting delegate and from
 * the labels and hidden flags.
 */
#include <gtest/gtest.h>

#include "plugins/media/video/H5DanmuSwitchView.h"
#include "plugins/media/video/H5SwitchButton.h"
#include "plugins/media/video/H5VideoPlayOverlayView.h"
#include "tests/platform/foundation/RunLoopFixture.h"

namespace {

// Counts replay requests. It is both an NSObject and an H5VideoPlayOverlayDelegate; the overlay
// also accepts a plain NSObject as delegate, which then hears nothing.
class Replayer : public NSObject, public H5VideoPlayOverlayDelegate {
 public:
  int replays = 0;
  void onClickRepeatPlay() override { ++replays; }
};

using H5VideoControlsTest = RunLoopFixture;

TEST_F(H5VideoControlsTest, SwitchesFlipBeforeTheirTargetsHear) {
  const Ref<H5SwitchButton> button = objc_new<H5SwitchButton>();
  button->initWithFrame({{0, 0}, {40, 44}});
  std::vector<bool> heard;
  button->addHandler_forControlEvents(
      [&](const Ref<UIControl>&, UIControlEvents) { heard.push_back(button->isOn()); },
      UIControlEventValueChanged);
  button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  button->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  EXPECT_FALSE(button->isOn());

  const Ref<H5DanmuSwitchView> comments = objc_new<H5DanmuSwitchView>();
  comments->initWithFrame({{0, 0}, {50, 44}});
  int changes = 0;
  comments->addHandler_forControlEvents([&](const Ref<UIControl>&, UIControlEvents) { ++changes; },
                                        UIControlEventValueChanged);
  comments->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_TRUE(comments->isSelected());
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(comments->textLabel()->text().empty());
}

TEST_F(H5VideoControlsTest, OverlayKeepsItsFirstTextsAndTellsItsDelegate) {
  const Ref<H5VideoPlayOverlayView> overlay = objc_new<H5VideoPlayOverlayView>();
  overlay->initWithFrame({{0, 0}, {320, 180}});
  overlay->initProgressViewWithText("00:10");
  // The second call leaves the label at "00:10"; changing a text that is already there takes
  // updateProgress.
  overlay->initProgressViewWithText("00:20");
  EXPECT_EQ(overlay->infoLabel()->text(), "00:10");
  overlay->updateProgress("00:20");
  EXPECT_EQ(overlay->infoLabel()->text(), "00:20");
  overlay->hideProgressView();
  EXPECT_TRUE(overlay->isHidden());

  // The same overlay serves both uses, so asking for the replay view has to undo the hiding done
  // by hideProgressView.
  overlay->initRepeatViewWithText("00:03");
  EXPECT_FALSE(overlay->isHidden());
  // Without a delegate the button does nothing; a delegate hears each tap.
  overlay->playButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  const Ref<Replayer> replayer = objc_new<Replayer>();
  overlay->setDelegate(replayer);
  overlay->playButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(replayer->replays, 1);
  // Replaces the replayer, so its count has to stay at 1 when the button is tapped again.
  overlay->setDelegate(objc_new<NSObject>());
  overlay->playButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(replayer->replays, 1);
  overlay->hideRepeatView();
  EXPECT_TRUE(overlay->playButton()->isHidden());
  EXPECT_TRUE(overlay->playDuration()->isHidden());
}

}  // namespace
