#pragma once

#include <string>

#include "platform/graphics/UIImage.h"
#include "platform/maps/MAPointAnnotation.h"
#include "platform/uikit/UIView.h"

// The view the map shows for an annotation: its image (or subviews of a subclass), placed
// so that its centre plus `centerOffset` stands on the annotation's point. Views are reused
// under their reuse identifier once they leave the visible area. Main thread only.
class MAAnnotationView : public UIView {
  OBJC_CLASS(MAAnnotationView, UIView);

  virtual Ref<MAAnnotationView> initWithAnnotation_reuseIdentifier(
      const Ref<MAPointAnnotation>& annotation, const std::string& reuseIdentifier);

  Ref<MAPointAnnotation> annotation() const { return annotation_; }
  void setAnnotation(Ref<MAPointAnnotation> annotation) { annotation_ = std::move(annotation); }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Takes the image's size.
  void setImage(Ref<UIImage> image);
  Ref<UIImage> image() const { return image_; }
  CGPoint centerOffset() const { return centerOffset_; }
  void setCenterOffset(CGPoint offset) { centerOffset_ = offset; }
  CGPoint calloutOffset() const { return calloutOffset_; }
  void setCalloutOffset(CGPoint offset) { calloutOffset_ = offset; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelected_animated(selected, false); }
  virtual void setSelected_animated(bool selected, bool animated);
  bool canShowCallout() const { return canShowCallout_; }
  void setCanShowCallout(bool shows) { canShowCallout_ = shows; }
  bool isDraggable() const { return draggable_; }
  void setDraggable(bool draggable) { draggable_ = draggable; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  int dragState() const { return dragState_; }
  void setDragState(int state) { dragState_ = state; }
  virtual void prepareForReuse() {}

  void drawRect(CGRect rect) override;

 private:
  Ref<MAPointAnnotation> annotation_;
  std::string reuseIdentifier_;
  Ref<UIImage> image_;
  CGPoint centerOffset_{};
  CGPoint calloutOffset_{};
  bool selected_ = false;
  bool canShowCallout_ = false;
  bool draggable_ = false;
  bool enabled_ = true;
  int dragState_ = 0;
};
