/*
 * Builds a square tip with a picture, a title and a row of small bars that shows a level, and
 * fades it out after each appearance. buildTip has to run before createTips, which lays the bars
 * inside the strip made there and then sets them from currentValue. Later values go through
 * updateLongView, which asks showsBar about each bar in turn.
 */
#include "plugins/media/video/H5VideoTipView.h"

#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIToolbar.h"
#include "plugins/media/video/H5VideoBundle.h"

OBJC_IMPLEMENT(H5VideoTipView) {
  builder.method<&H5VideoTipView::appearSoundView>("appearSoundView")
      .method<&H5VideoTipView::disAppearSoundView>("disAppearSoundView")
      .method<&H5VideoTipView::updateLongView>("updateLongView:");
}

namespace {
Ref<UIColor> tipColor() {
  return UIColor::colorWithRed_green_blue_alpha(0.25, 0.22, 0.21, 1);
}
}  // namespace

void H5VideoTipView::buildTip(const std::string& image, const std::string& text) {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  initWithFrame({{screen.size.width / 2, screen.size.height / 2}, {kSide, kSide}});
  layer()->setCornerRadius(10);
  layer()->setMasksToBounds(true);
  auto toolbar = objc_new<UIToolbar>();
  toolbar->initWithFrame(bounds());
  toolbar->setAlpha(0.97);
  addSubview(toolbar);
  backImage_ = objc_new<UIImageView>();
  backImage_->initWithFrame({{0, 0}, {79, 76}});
  backImage_->setImage(H5VideoBundle::imageNamed(image));
  addSubview(backImage_);
  title_ = objc_new<UILabel>();
  title_->initWithFrame({{0, 5}, {bounds().size.width, 30}});
  title_->setFont(UIFont::boldSystemFontOfSize(16));
  title_->setTextColor(tipColor());
  title_->setTextAlignment(NSTextAlignmentCenter);
  title_->setText(text);
  addSubview(title_);
  longView_ = objc_new<UIView>();
  longView_->initWithFrame({{13, 132}, {bounds().size.width - 26, 7}});
  longView_->setBackgroundColor(tipColor());
  addSubview(longView_);
}

void H5VideoTipView::layoutSubviews() {
  if (backImage_ != nullptr) backImage_->setCenter({77.5, 77.5});
}

void H5VideoTipView::createTips() {
  const double track = longView_->bounds().size.width;
  // The 17 covers one-point gaps before, between and after the bars, which fits 16 bars. Bar 0
  // starts at 1 and bar 1 at width + 2.
  const double width = (track - 17) / kBars;
  for (int i = 0; i < kBars; ++i) {
    auto bar = objc_new<UIImageView>();
    bar->initWithFrame({{i * (width + 1) + 1, 1}, {width, 5}});
    bar->setBackgroundColor(UIColor::whiteColor());
    longView_->addSubview(bar);
    tipArray_.push_back(bar);
  }
  updateLongView(currentValue());
}

// The default shows every bar whatever the value.
bool H5VideoTipView::showsBar(int, double) const {
  return true;
}

void H5VideoTipView::updateLongView(double value) {
  // With no bars created yet, the loop does nothing.
  for (int i = 0; i < static_cast<int>(tipArray_.size()); ++i) {
    tipArray_[i]->setHidden(!showsBar(i, value));
  }
}

// The model opacity is the target: 0 from the moment a fade starts.
void H5VideoTipView::appearSoundView() {
  if (alpha() != 0) return;
  layer()->removeAllAnimations();  // a fade under way starts over from full
  setAlpha(1);
  // The fade starts only from opacity 1, so the opacity has to be raised before this call.
  disAppearSoundView();
}

void H5VideoTipView::disAppearSoundView() {
  // A repeated call during a fade finds 0 here and leaves the running animation alone.
  if (alpha() != 1) return;
  // The block holds the view weakly, so the animation does not keep it alive.
  WeakRef<UIView> weak = std::static_pointer_cast<UIView>(shared_from_this());
  UIView::animateWithDuration_animations(kFadeSeconds, [weak] {
    if (const auto view = weak.lock()) view->setAlpha(0);
  });
}
