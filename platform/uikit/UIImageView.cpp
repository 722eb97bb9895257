/*
 * Keeps a normal and a highlighted image plus a flag, and shownImage picks between them. The
 * setters only store their value and ask for a redraw; none of them changes the frame, so a view
 * resizes to its image only in initWithImage.
 */
#include "platform/uikit/UIImageView.h"

OBJC_IMPLEMENT(UIImageView) {
  builder.scriptVisible()
      .scriptMethod<&UIImageView::initWithImage>("initWithImage:")
      .scriptMethod<&UIImageView::image>("image")
      .scriptMethod<&UIImageView::setImage>("setImage:")
      .scriptMethod<&UIImageView::highlightedImage>("highlightedImage")
      .scriptMethod<&UIImageView::setHighlightedImage>("setHighlightedImage:")
      .scriptMethod<&UIImageView::isHighlighted>("isHighlighted")
      .scriptMethod<&UIImageView::setHighlighted>("setHighlighted:");
}

Ref<UIView> UIImageView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setUserInteractionEnabled(false);
  return std::static_pointer_cast<UIView>(shared_from_this());
}

Ref<UIImageView> UIImageView::initWithImage(const Ref<UIImage>& image) {
  image_ = image;
  // image_ has to be set first, since sizeThatFits reads it and ignores its argument. The origin
  // stays: at (10, 20) a 100 x 50 image gives the frame (10, 20, 100, 50).
  setFrame({frame().origin, sizeThatFits({})});
  return std::static_pointer_cast<UIImageView>(shared_from_this());
}

void UIImageView::setImage(Ref<UIImage> image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void UIImageView::setHighlightedImage(Ref<UIImage> image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

Ref<UIImage> UIImageView::shownImage() const {
  return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

CGSize UIImageView::sizeThatFits(CGSize) const {
  return image_ ? image_->size() : CGSizeZero;
}
