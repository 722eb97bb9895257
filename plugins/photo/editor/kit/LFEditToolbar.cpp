/*
 * Builds a two-row bar of buttons and turns taps into state changes and delegate calls. The lower
 * row holds the enabled tools; the upper row belongs to drawing or mosaic and is hidden while
 * neither is selected. A tap on a tool passes through selectMainMenuIndex and tapItem, which
 * update the selection, refresh the upper row and then tell the delegate. The strokes live
 * elsewhere: the bar asks the delegate whether undo is possible and keeps the answer per tool. The
 * button lists are filled once, in build, and later calls index into them.
 */
#include "plugins/photo/editor/kit/LFEditToolbar.h"

#include <utility>

#include "platform/objc/ClassBuilder.h"
#include "plugins/photo/editor/kit/LFViewMake.h"

OBJC_IMPLEMENT(LFEditToolbar) {}

namespace {

struct Item {
  unsigned long number;
  const char* title;
};

// The order here is the order of the buttons from left to right, whatever order the type's bits
// have.
constexpr std::array<Item, 6> kItems{{{LFEditToolbar::kDraw, "Draw"},
                                      {LFEditToolbar::kSticker, "Sticker"},
                                      {LFEditToolbar::kText, "Text"},
                                      {LFEditToolbar::kSplash, "Mosaic"},
                                      {LFEditToolbar::kCrop, "Crop"},
                                      {LFEditToolbar::kFilter, "Filter"}}};

// Indexed by mosaic kind, the same number that selectSplashIndex and setSplashWait take.
constexpr std::array<const char*, LFEditToolbar::kSplashKinds> kSplashTitles{"Mosaic", "Blur",
                                                                             "Smear"};

constexpr std::array<std::array<int, 3>, LFEditToolbar::kColorCount> kColors{{{255, 255, 255},
                                                                              {0, 0, 0},
                                                                              {255, 29, 18},
                                                                              {251, 245, 6},
                                                                              {25, 221, 32},
                                                                              {12, 173, 255},
                                                                              {138, 43, 226},
                                                                              {255, 105, 180},
                                                                              {255, 140, 0},
                                                                              {128, 128, 128},
                                                                              {139, 69, 19},
                                                                              {0, 128, 128},
                                                                              {0, 0, 139},
                                                                              {128, 0, 0}}};

}  // namespace

Ref<LFEditToolbar> LFEditToolbar::toolbarWithType_frame(unsigned long type, CGRect frame) {
  auto bar = lf_viewWithFrame<LFEditToolbar>(frame);
  for (const Item& item : kItems) {
    // The type is a bit mask: 9 is 1 + 8 and gives Draw and Mosaic. Bits without an entry in the
    // table are ignored.
    if ((type & item.number) != 0) bar->items_.push_back(item.number);
  }
  bar->build();
  return bar;
}

Ref<UIButton> LFEditToolbar::makeButton(CGRect frame, const std::string& title) {
  Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setFrame(frame);
  button->setTitle_forState(title, UIControlStateNormal);
  button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  return button;
}

void LFEditToolbar::build() {
  setBackgroundColor(UIColor::colorWithWhite_alpha(34 / 255.0, 0.9));
  const double width = bounds().size.width;
  // The handlers hold the bar weakly because the bar owns the buttons and the buttons own the
  // handlers; a strong reference would form a cycle and keep the bar alive.
  WeakRef<LFEditToolbar> weak = std::static_pointer_cast<LFEditToolbar>(self());
  // The tools share the width equally: three tools on a bar 375 wide get 125 each. An empty bar
  // skips the division by zero.
  const double step = items_.empty() ? width : width / static_cast<double>(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const unsigned long number = items_[i];
    const char* title = "";
    for (const Item& item : kItems) {
      if (item.number == number) title = item.title;
    }
    // The tools start one row height down, at y = 44, which leaves the top 44 points to the upper
    // row.
    Ref<UIButton> button =
        makeButton({{step * static_cast<double>(i), kRowHeight}, {step, kRowHeight}}, title);
    button->addHandler_forControlEvents(
        [weak, number](const Ref<UIControl>&, UIControlEvents) {
          if (Ref<LFEditToolbar> me = weak.lock()) me->selectMainMenuIndex(number);
        },
        UIControlEventTouchUpInside);
    itemButtons_.push_back(button);
    addSubview(button);
  }

  subRow_ = lf_viewWithFrame<UIView>({{0, 0}, {width, kRowHeight}});
  subRow_->setHidden(true);
  addSubview(subRow_);
  revokeButton_ = makeButton({{width - kRowHeight, 0}, {kRowHeight, kRowHeight}}, "Undo");
  revokeButton_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (Ref<LFEditToolbar> me = weak.lock()) me->revoke();
      },
      UIControlEventTouchUpInside);
  subRow_->addSubview(revokeButton_);
  // The undo button takes the last 44 points and the swatches share the rest: at a width of 375
  // each is 331 / 14, about 23.6 wide.
  const double swatch = (width - kRowHeight) / kColorCount;
  for (int i = 0; i < kColorCount; ++i) {
    Ref<UIButton> button = makeButton({{swatch * i, 10}, {swatch, kRowHeight - 20}}, "");
    button->setBackgroundColor(colorAtIndex(i));
    button->addHandler_forControlEvents(
        [weak, i](const Ref<UIControl>&, UIControlEvents) {
          Ref<LFEditToolbar> me = weak.lock();
          if (me == nullptr) return;
          // The index is set before the delegate is told, so drawColor() already gives the new
          // colour. setDrawColorIndex itself notifies nobody; only a tap does.
          me->setDrawColorIndex(i);
          if (auto listener = me->delegate.lock()) {
            listener->lf_editToolbar_drawColorDidChange(*me, me->drawColor());
          }
        },
        UIControlEventTouchUpInside);
    colorButtons_.push_back(button);
    subRow_->addSubview(button);
  }
  // The mosaic kinds lie over the same area as the swatches, so showSubRow must keep one of the
  // two sets hidden.
  const double kindWidth = (width - kRowHeight) / kSplashKinds;
  for (int kind = 0; kind < kSplashKinds; ++kind) {
    Ref<UIButton> button = makeButton({{kindWidth * kind, 0}, {kindWidth, kRowHeight}},
                                      kSplashTitles[static_cast<std::size_t>(kind)]);
    button->addHandler_forControlEvents(
        [weak, kind](const Ref<UIControl>&, UIControlEvents) {
          if (Ref<LFEditToolbar> me = weak.lock()) me->selectSplashIndex(kind);
        },
        UIControlEventTouchUpInside);
    splashButtons_.push_back(button);
    subRow_->addSubview(button);
  }
}

void LFEditToolbar::selectMainMenuIndex(unsigned long item) {
  bool known = false;
  for (unsigned long each : items_) known = known || each == item;
  // An item that is not on this bar is dropped here, so neither the selection nor the delegate
  // sees it.
  if (!known) return;
  tapItem(item);
}

void LFEditToolbar::tapItem(unsigned long item) {
  if (item == kDraw || item == kSplash) {
    // Drawing and mosaic act as toggles: tapping Draw while its row is open sets the selection to
    // 0 and closes the row. The other tools have no row, so tapping one closes whichever is open.
    selected_ = selected_ == item ? 0 : item;
  } else {
    selected_ = 0;
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // itemButtons_ runs parallel to items_, one button per item in the same order, so one index
    // serves both.
    itemButtons_[i]->setSelected(items_[i] == selected_);
  }
  showSubRow();
  // Comes last, so the delegate finds selectedItem() and the upper row already up to date. It
  // receives the tapped item even when the tap closed the row.
  if (auto listener = delegate.lock()) listener->lf_editToolbar_mainDidSelectAtIndex(*this, item);
}

void LFEditToolbar::showSubRow() {
  subRow_->setHidden(selected_ == 0);
  for (const auto& button : colorButtons_) button->setHidden(selected_ != kDraw);
  for (const auto& button : splashButtons_) button->setHidden(selected_ != kSplash);
  if (selected_ == 0) return;
  if (auto listener = delegate.lock()) {
    // Strokes may have changed since the row was last open, so the answer is asked for again each
    // time it is shown.
    setRevokeEnabled(selected_, listener->lf_editToolbar_canRevokeAtIndex(*this, selected_));
  }
}

void LFEditToolbar::setRevokeEnabled(unsigned long item, bool enabled) {
  if (item == kDraw) revokeDraw_ = enabled;
  if (item == kSplash) revokeSplash_ = enabled;
  // The one undo button serves both tools and shows the flag of the selected one. Setting the
  // mosaic flag while drawing is open only stores it, and the button's state stays that of
  // drawing.
  revokeButton_->setEnabled(isRevokeEnabled(selected_));
}

bool LFEditToolbar::isRevokeEnabled(unsigned long item) const {
  if (item == kDraw) return revokeDraw_;
  if (item == kSplash) return revokeSplash_;
  return false;
}

void LFEditToolbar::revoke() {
  if (selected_ == 0) return;
  auto listener = delegate.lock();
  if (listener == nullptr) return;
  // The delegate undoes first and is asked afterwards; in the other order the button would stay
  // enabled after the last stroke was removed.
  listener->lf_editToolbar_subDidRevokeAtIndex(*this, selected_);
  setRevokeEnabled(selected_, listener->lf_editToolbar_canRevokeAtIndex(*this, selected_));
}

Ref<UIColor> LFEditToolbar::colorAtIndex(int index) {
  if (index < 0 || index >= kColorCount) return nullptr;
  const auto& c = kColors[static_cast<std::size_t>(index)];
  // Table values run from 0 to 255 and are scaled to 0...1: the starting index 2 holds 255, 29,
  // 18, which becomes about 1, 0.11, 0.07.
  return UIColor::colorWithRed_green_blue_alpha(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 1);
}

void LFEditToolbar::setDrawColorIndex(int index) {
  // Since the index stays within the table, drawColor() does not run into colorAtIndex's null
  // result.
  if (index >= 0 && index < kColorCount) colorIndex_ = index;
}

Ref<UIColor> LFEditToolbar::drawColor() const {
  return colorAtIndex(colorIndex_);
}

void LFEditToolbar::setBrush(long index, long subIndex) {
  // Both indexes are stored unchecked, and the delegate is told even when they are the same as
  // before.
  brush_ = index;
  brushSub_ = subIndex;
  if (auto listener = delegate.lock()) {
    listener->lf_editToolbar_drawBrushDidChange(*this, brush_, brushSub_);
  }
}

void LFEditToolbar::selectSplashIndex(int kind) {
  if (kind < 0 || kind >= kSplashKinds) return;
  splash_ = kind;
  for (int i = 0; i < kSplashKinds; ++i) {
    // Exactly one kind is marked as selected after this loop.
    splashButtons_[static_cast<std::size_t>(i)]->setSelected(i == kind);
  }
  if (auto listener = delegate.lock()) {
    listener->lf_editToolbar_subDidSelectAtIndexPath(*this, static_cast<long>(kSplash), kind);
  }
}

void LFEditToolbar::setSplashWait(bool waiting, int kind) {
  if (kind < 0 || kind >= kSplashKinds) return;
  waiting_[static_cast<std::size_t>(kind)] = waiting;
  Ref<UIButton> button = splashButtons_[static_cast<std::size_t>(kind)];
  const std::string title = kSplashTitles[static_cast<std::size_t>(kind)];
  // The title is rebuilt from the table each time, so repeated waiting calls do not pile up
  // ellipses.
  button->setTitle_forState(waiting ? title + "…" : title, UIControlStateNormal);
  // The button takes no taps while its kind is waiting; kinds wait independently of one another.
  button->setEnabled(!waiting);
}

bool LFEditToolbar::isSplashWaiting(int kind) const {
  if (kind < 0 || kind >= kSplashKinds) return false;
  return waiting_[static_cast<std::size_t>(kind)];
}
