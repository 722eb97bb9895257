#pragma once

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIView.h"

// Shows an image placed by the content mode. Takes no touches by default, as on the device.
class UIImageView : public UIView {
  OBJC_CLASS(UIImageView, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;
  // Sized to the image.
  Ref<UIImageView> initWithImage(const Ref<UIImage>& image);

  Ref<UIImage> image() const { return image_; }
  void setImage(Ref<UIImage> image);
  Ref<UIImage> highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(Ref<UIImage> image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // The highlighted image while highlighted and set, else the image.
  Ref<UIImage> shownImage() const;

  // The image's size; zero without one.
  CGSize sizeThatFits(CGSize size) const override;

 private:
  Ref<UIImage> image_;
  Ref<UIImage> highlightedImage_;
  bool highlighted_ = false;
};
