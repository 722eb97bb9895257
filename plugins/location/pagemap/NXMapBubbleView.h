#pragma once

#include <string>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "plugins/location/pagemap/NXMapBubbleViewDelegate.h"

// A marker's bubble: a rounded dark box over all but its bottom 10 points, with a pointer
// at the bottom centre, holding a white text and a small icon beside it; or, in place of the
// drawn box, a whole picture. A tap tells the delegate.
class NXMapBubbleView : public UIView {
  OBJC_CLASS(NXMapBubbleView, UIView);

  static constexpr double kCornerRadius = 6;
  static constexpr double kPointerHeight = 10;
  static constexpr double kPointerHalfWidth = 10;
  static constexpr double kShadowAlpha = 0.5;

  Ref<UIView> initWithFrame(CGRect frame) override;
  // Not kept: the marker view that owns this bubble.
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  // One line per "\n"-separated part.
  void setBubbleLabel(const std::string& text);
  void setBubbleImage(const Ref<UIImage>& image);
  // The picture replaces the drawn bubble and its text.
  void setContentImage(const Ref<UIImage>& image);
  bool userContentImg() const { return userContentImg_; }
  // Places the text and icon; the size the bubble needs.
  CGSize needLayout();
  const Ref<UILabel>& textLabel() const { return textLabel_; }
  const Ref<UIImageView>& iconView() const { return iconView_; }

  void drawRect(CGRect rect) override;

 private:
  void tapped(Ref<NSObject> recognizer);
  void ensureIconView();
  void addOutline(CGContextRef context) const;

  Ref<UILabel> textLabel_;
  Ref<UIImageView> iconView_;
  bool userContentImg_ = false;
  WeakRef<NSObject> delegate_;
};
