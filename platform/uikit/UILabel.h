#pragma once

#include <string>

#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIView.h"

// Static text. As on the device a label takes no touches unless told to (interaction off by
// default), so a tap on it reaches what is behind unless it has a recogniser and interaction.
class UILabel : public UIView {
  OBJC_CLASS(UILabel, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  // The system font at 17 points by default; null puts it back.
  Ref<UIFont> font() const;
  void setFont(Ref<UIFont> font);
  // Black by default.
  Ref<UIColor> textColor() const { return textColor_; }
  void setTextColor(Ref<UIColor> color);
  NSTextAlignment textAlignment() const { return textAlignment_; }
  void setTextAlignment(NSTextAlignment alignment);
  // 0: as many lines as the text needs.
  long numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(long lines);
  NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(NSLineBreakMode mode);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // How the text is laid out and drawn: font, colour (grey while disabled), alignment, lines.
  TextStyle textStyle() const;
  // The text's size in at most `size` (a side that is not positive is unbounded).
  CGSize sizeThatFits(CGSize size) const override;

 private:
  std::string text_;
  Ref<UIFont> font_;  // null: the default, made only when asked for (tables make many labels)
  Ref<UIColor> textColor_ = UIColor::blackColor();
  NSTextAlignment textAlignment_ = NSTextAlignmentNatural;
  long numberOfLines_ = 1;
  NSLineBreakMode lineBreakMode_ = NSLineBreakByTruncatingTail;
  bool enabled_ = true;
};
