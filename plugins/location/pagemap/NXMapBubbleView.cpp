/*
 * Lays out and draws a marker's bubble and passes taps on. The setters create the text and icon
 * views on first use and size them to their contents; needLayout then places them and returns the
 * total size, so it has to run after the setters. Drawing uses the bounds the view has been given,
 * and a whole picture switches off both the drawn box and the room for its pointer.
 */
#include "plugins/location/pagemap/NXMapBubbleView.h"

#include <algorithm>
#include <numbers>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UITapGestureRecognizer.h"

OBJC_IMPLEMENT(NXMapBubbleView) {
  builder.method<&NXMapBubbleView::tapped>("tapped:");
}

Ref<UIView> NXMapBubbleView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setBackgroundColor(UIColor::clearColor());
  auto tap = objc_new<UITapGestureRecognizer>();
  tap->initWithTarget_action(self(), sel_registerName("tapped:"));
  tap->setNumberOfTapsRequired(1);
  tap->setNumberOfTouchesRequired(1);
  // The recogniser leaves touches alone, so a recognised tap is still delivered to the view as
  // ordinary touches.
  tap->setCancelsTouchesInView(false);
  addGestureRecognizer(tap);
  return std::static_pointer_cast<UIView>(self());
}

void NXMapBubbleView::tapped(Ref<NSObject>) {
  // A tap is dropped when the delegate is gone or doesn't implement the bubble's delegate
  // interface.
  auto delegate = dynamic_cast<NXMapBubbleViewDelegate*>(delegate_.lock().get());
  if (delegate != nullptr) delegate->click(std::static_pointer_cast<NXMapBubbleView>(self()));
}

void NXMapBubbleView::setBubbleLabel(const std::string& text) {
  if (textLabel_ == nullptr) {
    textLabel_ = objc_new<UILabel>();
    textLabel_->initWithFrame({});
    textLabel_->setBackgroundColor(UIColor::clearColor());
    textLabel_->setTextColor(UIColor::whiteColor());
    textLabel_->setFont(UIFont::systemFontOfSize(12));
    addSubview(textLabel_);
  }
  // The line count is set before sizeToFit, which would otherwise measure by the old limit: "a\nb"
  // holds one break and gets 2 lines.
  textLabel_->setNumberOfLines(1 + std::count(text.begin(), text.end(), '\n'));
  textLabel_->setText(text);
  textLabel_->sizeToFit();
}

void NXMapBubbleView::ensureIconView() {
  if (iconView_ != nullptr) return;
  iconView_ = objc_new<UIImageView>();
  iconView_->initWithFrame({});
  addSubview(iconView_);
}

void NXMapBubbleView::setBubbleImage(const Ref<UIImage>& image) {
  // A null image keeps the picture already shown and creates no icon view.
  if (image == nullptr) return;
  ensureIconView();
  iconView_->setImage(image);
  iconView_->sizeToFit();
}

void NXMapBubbleView::setContentImage(const Ref<UIImage>& image) {
  if (image == nullptr) return;
  userContentImg_ = true;
  if (textLabel_ != nullptr) {
    textLabel_->setFrame({});
    textLabel_->setHidden(true);
  }
  setBubbleImage(image);
}

CGSize NXMapBubbleView::needLayout() {
  // The base size is the margins: 8 points left and right, 4 above and below. A 40 by 15 text with
  // a 20 by 20 icon needs 16 + 40 + 20 = 76 across and 8 + 15 + 5 + 10 = 38 down, the icon
  // starting at x 48.
  CGSize size{16, 8};
  CGSize label{};
  if (textLabel_ != nullptr && !textLabel_->isHidden()) {
    label = textLabel_->frame().size;
    textLabel_->setFrame({{8, 4}, label});
    size.width += label.width;
    size.height += label.height;
  }
  if (iconView_ != nullptr) {
    CGSize icon = iconView_->frame().size;
    // Height follows the taller of the two, so only the icon's excess over the text is added.
    if (icon.height > label.height) size.height += icon.height - label.height;
    iconView_->setFrame({{label.width > 0 ? label.width + 8 : 0, 4}, icon});
    size.width += icon.width;
  }
  if (!userContentImg_) size.height += kPointerHeight;
  return size;
}

// A rounded box over all but the bottom kPointerHeight points, and the pointer below it.
void NXMapBubbleView::addOutline(CGContextRef context) const {
  CGRect box = bounds();
  const double minX = CGRectGetMinX(box), maxX = CGRectGetMaxX(box), midX = CGRectGetMidX(box);
  const double minY = CGRectGetMinY(box), bottom = CGRectGetMaxY(box) - kPointerHeight;
  const double r = kCornerRadius, pi = std::numbers::pi;
  CGContextBeginPath(context);
  // The path starts at the pointer's right base, runs through the tip to the left base, then goes
  // around the four corners; each arc is joined to the last by a straight line. In a box 76 by 38
  // the tip is at (38, 38) and the base runs from x 28 to 48 at y 28.
  CGContextMoveToPoint(context, midX + kPointerHalfWidth, bottom);
  CGContextAddLineToPoint(context, midX, bottom + kPointerHeight);
  CGContextAddLineToPoint(context, midX - kPointerHalfWidth, bottom);
  CGContextAddArc(context, minX + r, bottom - r, r, pi / 2, pi, 0);
  CGContextAddArc(context, minX + r, minY + r, r, pi, 1.5 * pi, 0);
  CGContextAddArc(context, maxX - r, minY + r, r, 1.5 * pi, 2 * pi, 0);
  CGContextAddArc(context, maxX - r, bottom - r, r, 0, pi / 2, 0);
  CGContextClosePath(context);
}

void NXMapBubbleView::drawRect(CGRect rect) {
  UIView::drawRect(rect);
  if (userContentImg_) return;
  CGContextRef context = UIGraphicsGetCurrentContext();
  if (context == nullptr) return;
  addOutline(context);
  // The shadow follows the outline, not the layer's rectangle: a dark rim drawn first.
  CGContextSaveGState(context);
  CGContextSetRGBStrokeColor(context, 0, 0, 0, kShadowAlpha);
  CGContextSetLineWidth(context, 2);
  CGContextStrokePath(context);
  CGContextRestoreGState(context);
  // Stroking used up the path, so it is built again for the fill. The outer point of the 2-point
  // line stays outside the fill and forms the rim.
  addOutline(context);
  CGContextSetRGBFillColor(context, 0.3, 0.3, 0.3, 0.8);
  CGContextFillPath(context);
}
