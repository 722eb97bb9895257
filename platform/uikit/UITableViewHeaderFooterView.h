#pragma once

#include <string>

#include "platform/uikit/UILabel.h"

// What a table view shows for a section's header or footer title: a one-line label inset from
// the sides, in the muted colour the device uses.
class UITableViewHeaderFooterView : public UIView {
  OBJC_CLASS(UITableViewHeaderFooterView, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;
  virtual Ref<UITableViewHeaderFooterView> initWithReuseIdentifier(std::string identifier);

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  Ref<UILabel> textLabel() const { return textLabel_; }

  void layoutSubviews() override;

  // Points between the sides and the text.
  static constexpr double kInset = 16;

 private:
  std::string reuseIdentifier_;
  Ref<UILabel> textLabel_;
};
