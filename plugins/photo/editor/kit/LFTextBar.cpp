/*
 * Runs the entry of one text: it fills a text view from an existing sticker or starts empty, cuts
 * the text whenever it grows past the limit, and hands the result to a weakly held delegate. The
 * factory must set showText_ before build, which reads the first text and colour from it.
 * Finishing and cancelling only notify the delegate; the bar does not remove itself.
 */
#include "plugins/photo/editor/kit/LFTextBar.h"

#include "platform/objc/ClassBuilder.h"
#include "plugins/photo/editor/kit/LFEditToolbar.h"
#include "plugins/photo/editor/kit/LFViewMake.h"

OBJC_IMPLEMENT(LFTextBar) {
  builder.method<&LFTextBar::textViewDidChange>("textViewDidChange:");
}

namespace {

// In UTF-8 every byte after a character's first has the top bits 10: 0xA9 & 0xC0 is 0x80, while a
// first byte such as 0xC3 gives 0xC0.
bool continuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte length of the first `count` characters.
std::size_t prefixBytes(const std::string& text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (continuationByte(text[i])) continue;
    // Stops at the first byte of the character after the last one kept, so a cut never splits a
    // character. For "aéb" and a count of 2 the result is 3: one byte for a, two for é.
    if (seen == count) return i;
    ++seen;
  }
  return text.size();
}

}  // namespace

Ref<LFTextBar> LFTextBar::barWithFrame_text(CGRect frame, const Ref<LFStickerItem>& text) {
  auto bar = lf_viewWithFrame<LFTextBar>(frame);
  bar->setTag(kTag);
  bar->showText_ = text;
  bar->build();
  return bar;
}

void LFTextBar::build() {
  const CGSize size = bounds().size;
  setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.8));
  // The bar owns the buttons and they own their handlers, so a strong capture would keep the bar
  // alive in a cycle.
  WeakRef<LFTextBar> weak = std::static_pointer_cast<LFTextBar>(self());
  cancelButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  cancelButton_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (auto me = weak.lock()) me->cancel();
      },
      UIControlEventTouchUpInside);
  addSubview(cancelButton_);
  okButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  okButton_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (auto me = weak.lock()) me->finish();
      },
      UIControlEventTouchUpInside);
  addSubview(okButton_);
  textView_ = lf_viewWithFrame<UITextView>({{20, 80}, {size.width - 40, size.height / 3}});
  textView_->setBackgroundColor(UIColor::clearColor());
  textView_->setDelegate(self());
  if (showText_ != nullptr) {
    textView_->setText(showText_->text);
    textView_->setTextColor(showText_->textColor);
  } else {
    textView_->setTextColor(LFEditToolbar::colorAtIndex(colorIndex_));
  }
  addSubview(textView_);
  // Needs both buttons and the text view to exist. It also sets the text view's frame again: 64 +
  // 16 gives the same top of 80.
  setLayout("OK", "Cancel", UIColor::greenColor(), UIColor::whiteColor(), 64);
}

void LFTextBar::setLayout(const std::string& okTitle, const std::string& cancelTitle,
                          const Ref<UIColor>& okColor, const Ref<UIColor>& cancelColor,
                          double topBarHeight) {
  const double width = bounds().size.width;
  // Centres buttons 34 high in the top bar: for a height of 64 this is 32 - 17 = 15, with 15 left
  // below.
  const double middle = topBarHeight / 2 - 17;
  cancelButton_->setFrame({{12, middle}, {80, 34}});
  cancelButton_->setTitle_forState(cancelTitle, UIControlStateNormal);
  cancelButton_->setTitleColor_forState(cancelColor, UIControlStateNormal);
  okButton_->setFrame({{width - 72, middle}, {60, 34}});
  okButton_->setTitle_forState(okTitle, UIControlStateNormal);
  okButton_->setTitleColor_forState(okColor, UIControlStateNormal);
  textView_->setFrame({{20, topBarHeight + 16}, {width - 40, bounds().size.height / 3}});
}

void LFTextBar::setColorIndex(int index) {
  Ref<UIColor> color = LFEditToolbar::colorAtIndex(index);
  // An index without a colour changes neither the stored index nor the text.
  if (color == nullptr) return;
  colorIndex_ = index;
  textView_->setTextColor(color);
}

void LFTextBar::textViewDidChange(const Ref<UITextView>&) {
  const std::string& text = textView_->text();
  const std::size_t cut = prefixBytes(text, kMaxLength);
  // A text of exactly 100 characters has its cut at the end and passes; with 101 the last one is
  // dropped and the delegate told.
  if (cut >= text.size()) return;
  textView_->setText(text.substr(0, cut));
  if (auto listener = delegate.lock()) listener->lf_textBarControllerDidReachMaximumLimit(*this);
}

void LFTextBar::finish() {
  auto listener = delegate.lock();
  if (listener == nullptr) return;
  const std::string& text = textView_->text();
  // The colour comes from the text view, so it holds whether it was set from the old sticker or by
  // setColorIndex.
  Ref<LFStickerItem> item =
      text.empty() ? nullptr : LFStickerItem::itemWithText(text, textView_->textColor());
  listener->lf_textBarController_didFinishText(*this, item);
}

void LFTextBar::cancel() {
  if (auto listener = delegate.lock()) listener->lf_textBarControllerDidCancel(*this);
}
