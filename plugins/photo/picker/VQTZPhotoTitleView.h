#pragma once

#include <functional>
#include <string>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

// The grid's title: the album's name (plain text) and an arrow, down while the album list is
// closed (style 0) and up while it is open (style 1). A tap reports the current style. Main
// thread only.
class VQTZPhotoTitleView : public UIView {
  OBJC_CLASS(VQTZPhotoTitleView, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;
  // Sizes itself around the text (at most the screen width less 100 points) and the arrow.
  void updateTitleView_style(const std::string& text, long style);
  void tapTitleView();

  long style() const { return style_; }
  std::string title;
  std::function<void(long style)> tapCallback;
  Ref<UILabel> titleLabel();
  Ref<UIImageView> imageView();

 private:
  long style_ = 0;
  Ref<UILabel> titleLabel_;
  Ref<UIImageView> imageView_;
};
