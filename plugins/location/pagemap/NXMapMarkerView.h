#pragma once

#include "platform/maps/MAAnnotationView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "plugins/location/pagemap/NXMapBubbleView.h"

class NXMapMarker;

// The view of a page marker: its frames (an animation) or its icon with the label under it,
// standing with its bottom centre on the point, and its bubble above it while selected.
class NXMapMarkerView : public MAAnnotationView, public NXMapBubbleViewDelegate {
  OBJC_CLASS(NXMapMarkerView, MAAnnotationView);

  static constexpr double kMargin = 2;
  static constexpr double kLabelFontSize = 12;

  Ref<MAAnnotationView> initWithAnnotation_reuseIdentifier(
      const Ref<MAPointAnnotation>& annotation, const std::string& reuseIdentifier) override;

  Ref<NXMapMarker> marker() const;
  // Rebuilds the view from its marker.
  void reload();
  void reloadLabel_loadIcon(bool label, bool icon);
  void reloadBubbleLabel_loadIcon(bool label, bool icon);
  void reloadBubble() { reloadBubbleLabel_loadIcon(true, true); }
  // The marker (not its bubble) was tapped.
  void doClickForEvt();
  void click(const Ref<NXMapBubbleView>& sender) override;

  const Ref<UIView>& calloutView() const { return calloutView_; }
  const Ref<UIImageView>& portraitView() const { return portraitView_; }
  const Ref<UILabel>& nameLabel() const { return nameLabel_; }
  const Ref<UIImageView>& frameView() const { return frameView_; }

  void setSelected_animated(bool selected, bool animated) override;
  bool pointInside_withEvent(CGPoint point, const Ref<UIEvent>& event) const override;
  void layoutSubviews() override;

 private:
  Ref<NXMapMarkerView> me();
  void layoutFrames();
  void layoutIconAndLabel();
  void writeToMarkerPage(const std::string& script) const;

  Ref<UIImageView> frameView_;
  Ref<UIView> calloutView_;
  Ref<UIImageView> portraitView_;
  Ref<UILabel> nameLabel_;
};
