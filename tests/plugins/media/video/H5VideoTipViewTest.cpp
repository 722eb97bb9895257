/*
 * Checks how a value from 0 to 1 becomes visible bars on the volume and brightness tips, and how a
 * tip appears at full opacity and then fades out. Values arrive through updateLongView, through
 * setVolume or from a change of the screen's brightness. The audio session and the screen are
 * shared objects, so the fixture puts their values back after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/media/AVAudioSession.h"
#include "platform/objc/Runtime.h"
#include "platform/uikit/UIScreen.h"
#include "plugins/media/video/H5VideoBrightnessView.h"
#include "plugins/media/video/H5VideoVolumeView.h"
#include "tests/platform/foundation/RunLoopFixture.h"

namespace {

long shownBars(const H5VideoTipView& tip) {
  return std::ranges::count_if(tip.tipArray(), [](const auto& bar) { return !bar->isHidden(); });
}

double opacityNow(const H5VideoTipView& tip) {
  // In Core Animation only the presentation layer shows the values of a running animation; the
  // layer itself does not follow the fade.
  return tip.layer()->presentationLayer()->opacity();
}

class H5VideoTipViewTest : public RunLoopFixture {
 protected:
  void TearDown() override {
    RunLoopFixture::TearDown();
    AVAudioSession::sharedInstance()->simulateOutputVolume(1);
    UIScreen::mainScreen()->setBrightness(0.5);
  }
  template <class Tip>
  static Ref<Tip> make() {
    return objc_new<Tip>();
  }
};

TEST_F(H5VideoTipViewTest, SixteenBarsShowTheValue) {
  const auto volume = make<H5VideoVolumeView>();
  const auto brightness = make<H5VideoBrightnessView>();
  ASSERT_EQ(volume->tipArray().size(), 16U);
  // Track 155 - 26 wide: bars (129 - 17) / 16 = 7 wide, one point apart.
  EXPECT_EQ(volume->tipArray()[15]->frame(), (CGRect{{121, 1}, {7, 5}}));
  EXPECT_EQ(volume->longView()->frame(), (CGRect{{13, 132}, {129, 7}}));
  struct Case {
    double value;
    long volumeBars, brightnessBars;
  };
  // The volume counts fit floor(value * 16): 0.3 gives 4.8, so 4 bars. The brightness counts fit
  // floor(value * 15) + 1: 0.3 gives 4.5, so 4 + 1 = 5, and one bar stays lit at 0.
  const Case cases[] = {{0, 0, 1},   {0.06, 0, 1},   {0.0625, 1, 1}, {0.3, 4, 5},
                        {0.5, 8, 8}, {0.99, 15, 15}, {1, 16, 16}};
  for (const Case& c : cases) {
    volume->updateLongView(c.value);
    brightness->updateLongView(c.value);
    EXPECT_EQ(shownBars(*volume), c.volumeBars) << c.value;
    EXPECT_EQ(shownBars(*brightness), c.brightnessBars) << c.value;
  }
}

TEST_F(H5VideoTipViewTest, VolumeMovesTheSystemSliderAndFadesRestartingOnANewValue) {
  const auto tip = make<H5VideoVolumeView>();
  ASSERT_NE(tip->volumeViewSlider(), nullptr);
  EXPECT_EQ(object_getClassName(tip->volumeViewSlider().get()), "MPVolumeSlider");
  EXPECT_EQ(tip->alpha(), 0);
  tip->setVolume(0.25);
  EXPECT_FLOAT_EQ(AVAudioSession::sharedInstance()->outputVolume(), 0.25);
  EXPECT_FLOAT_EQ(tip->volumeViewSlider()->value(), 0.25);
  EXPECT_EQ(shownBars(*tip), 4);
  loop().runFor(0.4);
  EXPECT_NEAR(opacityNow(*tip), 0.5, 0.2);  // fading
  tip->setVolume(0.5);                      // shown fully again, and the fade starts over
  EXPECT_NEAR(opacityNow(*tip), 1, 1e-9);
  // This is 1.0 s after the first value but 0.6 s after the second, so the tip is still visible
  // only because the fade restarted.
  loop().runFor(0.6);
  EXPECT_GT(opacityNow(*tip), 0);
  loop().runFor(0.3);
  EXPECT_EQ(opacityNow(*tip), 0);
  EXPECT_EQ(shownBars(*tip), 8);
}

TEST_F(H5VideoTipViewTest, BrightnessFollowsTheScreen) {
  const auto tip = make<H5VideoBrightnessView>();
  // Nothing is called on the tip itself; changing the screen's brightness must be enough to show
  // it.
  UIScreen::mainScreen()->setBrightness(0.3);
  EXPECT_EQ(shownBars(*tip), 5);
  EXPECT_NEAR(opacityNow(*tip), 1, 1e-9);
  loop().runFor(0.9);
  EXPECT_EQ(opacityNow(*tip), 0);
}

}  // namespace
