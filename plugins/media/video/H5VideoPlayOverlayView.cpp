/*
 * Shows a seek-time label, or a replay button with a duration label, in the middle of a player.
 * Each init method builds its pieces on first use and afterwards just shows them again, while the
 * hide methods also hide the overlay view itself. layoutSubviews centres whichever pieces exist,
 * and a tap on the button is passed to the delegate.
 */
#include "plugins/media/video/H5VideoPlayOverlayView.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5VideoPlayOverlayView) {}

namespace {

// Added to the whole width and height, so the text gets 10 points on each side.
constexpr double kLabelPadding = 20;
constexpr double kButtonSide = 45;
constexpr double kLabelOverlap = 5;

// The frame starts empty; the callers size the label after setting its text and font.
Ref<UILabel> centredLabel(const std::string& text) {
  Ref<UILabel> label = objc_new<UILabel>();
  label->initWithFrame({});
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setTextColor(UIColor::whiteColor());
  label->setText(text);
  return label;
}

}  // namespace

Ref<UIView> H5VideoPlayOverlayView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  cornerRadius_ = 4;
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void H5VideoPlayOverlayView::initProgressViewWithText(const std::string& text) {
  if (infoLabel_ == nullptr) {
    infoLabel_ = centredLabel(text);
    infoLabel_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.8));
    infoLabel_->layer()->setCornerRadius(cornerRadius_);
    infoLabel_->sizeToFit();
    // Measured once from the first text and kept, so the box does not change size as the time
    // changes during a drag.
    infoSize_ = {infoLabel_->bounds().size.width + kLabelPadding,
                 infoLabel_->bounds().size.height + kLabelPadding};
    addSubview(infoLabel_);
  }
  // The hide methods hide the whole overlay, so showing the label alone would leave it invisible.
  setHidden(false);
  infoLabel_->setHidden(false);
  setBackgroundColor(UIColor::clearColor());
  setNeedsLayout();
}

// Before the label exists this does nothing, and it does not measure the label again.
void H5VideoPlayOverlayView::updateProgress(const std::string& text) {
  if (infoLabel_ != nullptr) infoLabel_->setText(text);
}

void H5VideoPlayOverlayView::hideProgressView() {
  setHidden(true);
  if (infoLabel_ != nullptr) infoLabel_->setHidden(true);
}

void H5VideoPlayOverlayView::initRepeatViewWithText(const std::string& text) {
  if (playButton_ == nullptr) {
    playButton_ = UIButton::buttonWithType(UIButtonTypeSystem);
    playButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    playButton_->setTitle_forState("▶", UIControlStateNormal);
    // The overlay owns the button and the button owns this handler, so a strong capture would keep
    // the overlay alive in a cycle.
    WeakRef<H5VideoPlayOverlayView> weak =
        std::static_pointer_cast<H5VideoPlayOverlayView>(shared_from_this());
    playButton_->addHandler_forControlEvents(
        [weak](const Ref<UIControl>&, UIControlEvents) {
          if (const auto overlay = weak.lock()) overlay->tapRepeat();
        },
        UIControlEventTouchUpInside);
    addSubview(playButton_);
  }
  if (playDuration_ == nullptr) {
    playDuration_ = centredLabel(text);
    // The font must be set before sizeToFit, which measures with it.
    playDuration_->setFont(UIFont::systemFontOfSize(12));
    playDuration_->sizeToFit();
    addSubview(playDuration_);
  }
  setHidden(false);
  playButton_->setHidden(false);
  playDuration_->setHidden(false);
  setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.5));
  setNeedsLayout();
}

void H5VideoPlayOverlayView::hideRepeatView() {
  setHidden(true);
  if (playButton_ != nullptr) playButton_->setHidden(true);
  if (playDuration_ != nullptr) playDuration_->setHidden(true);
}

void H5VideoPlayOverlayView::layoutSubviews() {
  const CGPoint middle{bounds().size.width / 2, bounds().size.height / 2};
  if (infoLabel_ != nullptr) {
    infoLabel_->setFrame(
        {{middle.x - infoSize_.width / 2, middle.y - infoSize_.height / 2}, infoSize_});
  }
  if (playButton_ != nullptr) {
    playButton_->setFrame(
        {{middle.x - kButtonSide / 2, middle.y - kButtonSide / 2}, {kButtonSide, kButtonSide}});
  }
  if (playDuration_ != nullptr) {
    const CGSize size = playDuration_->bounds().size;
    // The label's top lies 22.5 - 5 = 17.5 points below the middle, so it overlaps the button's
    // lower edge by 5 points.
    playDuration_->setFrame(
        {{middle.x - size.width / 2, middle.y + kButtonSide / 2 - kLabelOverlap}, size});
  }
}

void H5VideoPlayOverlayView::tapRepeat() {
  // The strong reference keeps the delegate alive for the length of the call.
  const Ref<NSObject> strong = delegate_.lock();
  if (auto* delegate = dynamic_cast<H5VideoPlayOverlayDelegate*>(strong.get())) {
    delegate->onClickRepeatPlay();
  }
}
