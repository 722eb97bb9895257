#pragma once

#include <string>

#include "platform/uikit/UIBezierPath.h"
#include "platform/uikit/UILabel.h"
#include "plugins/location/nativemap/ZVMapMarkerModel.h"

// The drawn callout above a marker: a bordered, rounded text bubble with a pointer at its
// bottom centre, sized from its text, styled by the marker's callout model or by defaults
// (14-point black centred text on white, no border).
class ZVMapCalloutView : public UIView {
  OBJC_CLASS(ZVMapCalloutView, UIView);

  // Also what init does: a clear background and the title label (made once).
  Ref<UIView> initWithFrame(CGRect frame) override;

  // Not kept: the marker's model, which the marker view holds.
  Ref<ZVMapMarkerModel> annotation() const { return annotation_.lock(); }
  // The same model again is laid out again only when its values changed in place meanwhile.
  void setAnnotation(const Ref<ZVMapMarkerModel>& annotation);
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const Ref<UILabel>& titleLabel() const { return titleLabel_; }
  CGSize textSize() const { return textSize_; }

  // The bubble's outline, clockwise from the right edge, the pointer included.
  Ref<UIBezierPath> outline() const;
  void drawRect(CGRect rect) override;

 private:
  struct Style {
    std::string title;
    double fontSize = 14;
    double borderRadius = 0;
    double borderWidth = 0;
    Ref<UIColor> borderColor = UIColor::clearColor();
    Ref<UIColor> bgColor = UIColor::whiteColor();
    double padding = 0;
    long textAlign = 1;
    Ref<UIColor> color = UIColor::blackColor();
    // Colours by value: parsing the same page colour again makes a new object.
    bool operator==(const Style& other) const;
  };
  static Style styleOf(const ZVMapMarkerModel& model);
  void makeTitleLabel();
  void apply(const Style& style);

  Style style_;
  CGRect rect_{};
  CGSize textSize_{};
  WeakRef<ZVMapMarkerModel> annotation_;
  bool applied_ = false;
  Ref<UILabel> titleLabel_;
  std::string title_;
};
