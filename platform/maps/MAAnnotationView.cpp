/*
 * Shows an annotation as an image on a clear background. Setting the image also sets the bounds
 * that drawRect fills, so the size and the picture stay in step.
 */
#include "platform/maps/MAAnnotationView.h"

#include "platform/graphics/UIColor.h"

OBJC_IMPLEMENT(MAAnnotationView) {
  builder.method<&MAAnnotationView::setSelected_animated>("setSelected:animated:");
}

Ref<MAAnnotationView> MAAnnotationView::initWithAnnotation_reuseIdentifier(
    const Ref<MAPointAnnotation>& annotation, const std::string& reuseIdentifier) {
  initWithFrame({});
  setBackgroundColor(UIColor::clearColor());
  annotation_ = annotation;
  reuseIdentifier_ = reuseIdentifier;
  return std::static_pointer_cast<MAAnnotationView>(self());
}

void MAAnnotationView::setImage(Ref<UIImage> image) {
  image_ = std::move(image);
  // Without an image the size is zero and the view has no area.
  CGSize size = image_ != nullptr ? image_->size() : CGSize{};
  setBounds({{0, 0}, size});
  setNeedsDisplay();
}

// The animated flag has no effect here; a subclass can override this to show the change.
void MAAnnotationView::setSelected_animated(bool selected, bool /*animated*/) {
  selected_ = selected;
}

void MAAnnotationView::drawRect(CGRect rect) {
  UIView::drawRect(rect);
  if (image_ != nullptr) image_->drawInRect(bounds());
}
