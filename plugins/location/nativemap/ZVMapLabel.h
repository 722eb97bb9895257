#pragma once

#include <string>

#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UILabel.h"
#include "plugins/location/nativemap/ZVMapLabelModel.h"

// The text box below a marker's icon: a bordered, rounded box sized from its text (or from
// the model's own width and height), the text inset by the padding and the border.
class ZVMapLabel : public UIView {
  OBJC_CLASS(ZVMapLabel, UIView);

  // Also what init does: a clear background and the title label (made once).
  Ref<UIView> initWithFrame(CGRect frame) override;

  const Ref<ZVMapLabelModel>& model() const { return model_; }
  void setModel(const Ref<ZVMapLabelModel>& model);
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const Ref<UILabel>& titleLabel() const { return titleLabel_; }
  CGSize textSize() const { return textSize_; }

  // The box's outline: four rounded corners joined by lines, clockwise from the right edge.
  Ref<UIBezierPath> outline() const;
  void drawRect(CGRect rect) override;

 private:
  void makeTitleLabel();

  double borderRadius_ = 0;
  double borderWidth_ = 0;
  Ref<UIColor> borderColor_;
  Ref<UIColor> bgColor_;
  double padding_ = 0;
  long textAlign_ = 0;
  Ref<UIColor> color_;
  CGRect rect_{};
  CGSize textSize_{};
  double fontSize_ = 0;
  Ref<ZVMapLabelModel> model_;
  Ref<UILabel> titleLabel_;
  std::string title_;
};
