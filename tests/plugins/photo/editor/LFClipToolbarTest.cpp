/*
 * Checks which buttons the crop toolbar builds, where it puts them and whom it tells about a
 * press. The bar builds itself during layout, once it has a superview, and asks its data source at
 * that moment which optional buttons to include. Presses then go to a separate delegate by
 * selector name. The crop option held by the asset service also affects the reset button, and the
 * fixture clears it after each test.
 */
#include "plugins/photo/editor/LFClipToolbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objc/ClassBuilder.h"
#include "tests/plugins/photo/editor/EditorFixture.h"

// Records the presses it hears; answers the data source's two questions as told.
class ClipToolbarListener : public NSObject {
  OBJC_CLASS(ClipToolbarListener, NSObject);
  std::vector<std::string> heard;
  bool rotate = true;
  bool ratio = true;
  void cancel(const Ref<LFClipToolbar>&) { heard.push_back("cancel"); }
  void finish(const Ref<LFClipToolbar>&) { heard.push_back("finish"); }
  void reset(const Ref<LFClipToolbar>&) { heard.push_back("reset"); }
  void turn(const Ref<LFClipToolbar>&) { heard.push_back("rotate"); }
  void aspect(const Ref<LFClipToolbar>&) { heard.push_back("ratio"); }
  bool canRotate(const Ref<LFClipToolbar>&) { return rotate; }
  bool canRatio(const Ref<LFClipToolbar>&) { return ratio; }
};
// The bar finds these methods by their selector strings, so the strings must match the ones it
// sends. A plain `NSObject` registers none of them, which is how a data source that answers
// nothing is tried.
OBJC_IMPLEMENT(ClipToolbarListener) {
  using S = ClipToolbarListener;
  builder.method<&S::cancel>("lf_clipToolbarDidCancel:")
      .method<&S::finish>("lf_clipToolbarDidFinish:")
      .method<&S::reset>("lf_clipToolbarDidReset:")
      .method<&S::turn>("lf_clipToolbarDidRotate:")
      .method<&S::aspect>("lf_clipToolbarDidAspectRatio:")
      .method<&S::canRotate>("lf_clipToolbarCanRotate:")
      .method<&S::canRatio>("lf_clipToolbarCanAspectRatio:");
}

namespace {

class LFClipToolbarTest : public EditorFixture {
 protected:
  // A bar of the width, built in a superview, with the data source given.
  static Ref<LFClipToolbar> builtBar(double width, const Ref<NSObject>& source) {
    // The data source has to be set before the layout pass, because that pass asks it and builds
    // the buttons. The parent is needed only for that pass.
    auto bar = objc_new<LFClipToolbar>();
    bar->setFrame({{0, 0}, {width, 44}});
    bar->dataSource = source;
    auto parent = objc_new<UIView>();
    parent->addSubview(bar);
    bar->layoutIfNeeded();
    return bar;
  }
  // The order is that of the subviews, cancel and confirm first, not left to right.
  static std::vector<double> buttonXs(const Ref<LFClipToolbar>& bar) {
    std::vector<double> xs;
    for (const auto& view : bar->subviews()) xs.push_back(view->frame().origin.x);
    return xs;
  }
};

TEST_F(LFClipToolbarTest, LaysOutItsButtonsByWhatTheDataSourceAllows) {
  struct Case {
    bool rotate, ratio;
    std::vector<double> xs;  // cancel, confirm, then the middle buttons
  };
  // Cancel sits at 10 and confirm at 375 - 54 = 321. With n middle buttons, the width less 64 is
  // cut into n + 1 equal steps counted from 10. Three buttons give 311 / 4 = 77.75, hence 87.75,
  // 165.5 and 243.25; a single one lands at 311 / 2 + 10 = 165.5.
  const double w = 375;
  const Case cases[] = {
      {true, true, {10, w - 54, 87.75, 165.5, 243.25}},
      {true, false, {10, w - 54, (w - 64) / 3 + 10, 2 * (w - 64) / 3 + 10}},
      {false, false, {10, w - 54, (w - 64) / 2 + 10}},
  };
  for (const Case& c : cases) {
    auto listener = objc_new<ClipToolbarListener>();
    listener->rotate = c.rotate;
    listener->ratio = c.ratio;
    auto bar = builtBar(w, listener);
    std::vector<double> xs = buttonXs(bar);
    ASSERT_EQ(xs.size(), c.xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(xs[i], c.xs[i]) << i;
    EXPECT_EQ(bar->clampButton() != nullptr, c.ratio);
  }
  // A data source answering neither question gets all five.
  EXPECT_EQ(buttonXs(builtBar(w, objc_new<NSObject>())).size(), 5u);
}

TEST_F(LFClipToolbarTest, NothingIsBuiltOutsideASuperview) {
  auto bar = objc_new<LFClipToolbar>();
  bar->setFrame({{0, 0}, {375, 44}});
  // Layout without a superview leaves the build pending instead of dropping it. The getters must
  // still answer while there are no buttons, and they answer false.
  bar->layoutIfNeeded();
  EXPECT_TRUE(bar->isBuildPending());
  EXPECT_TRUE(bar->subviews().empty());
  EXPECT_FALSE(bar->enableReset());
  EXPECT_FALSE(bar->selectAspectRatio());
}

TEST_F(LFClipToolbarTest, AFixedCropSizeKeepsResetEnabled) {
  auto bar = builtBar(375, nullptr);
  bar->setEnableReset(false);
  EXPECT_FALSE(bar->resetButton()->isEnabled());
  bar->setEnableReset(true);
  EXPECT_TRUE(bar->resetButton()->isEnabled());

  // The option arrives after the bar was built, so `setEnableReset` must look it up on each call:
  // the false passed next is overridden. A bar built while the option is set has reset enabled
  // from the start.
  setCropOption(300, 300);
  bar->setEnableReset(false);
  EXPECT_TRUE(bar->enableReset());
  EXPECT_TRUE(bar->resetButton()->isEnabled());
  EXPECT_TRUE(builtBar(375, nullptr)->resetButton()->isEnabled());
}

TEST_F(LFClipToolbarTest, PressesRecordTheButtonAndReachTheDelegate) {
  auto bar = builtBar(375, nullptr);
  auto buttons = bar->subviews();
  auto confirm = std::static_pointer_cast<UIButton>(buttons[1]);
  // Before a delegate is set only the frame is kept.
  confirm->sendActionsForControlEvents(UIControlEventTouchUpInside);
  EXPECT_EQ(bar->clickViewRect(), confirm->frame());

  auto listener = objc_new<ClipToolbarListener>();
  bar->delegate = listener;
  for (const auto& view : buttons) {
    std::static_pointer_cast<UIButton>(view)->sendActionsForControlEvents(
        UIControlEventTouchUpInside);
  }
  EXPECT_EQ(listener->heard,
            (std::vector<std::string>{"cancel", "finish", "reset", "rotate", "ratio"}));
  // Each press overwrites the recorded frame, so after the loop it is that of the ratio button,
  // pressed last.
  EXPECT_EQ(bar->clickViewRect(), buttons[4]->frame());

  bar->setSelectAspectRatio(true);
  EXPECT_TRUE(bar->clampButton()->isSelected());
}

}  // namespace
