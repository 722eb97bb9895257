#pragma once

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/maps/MAOverlay.h"

class MAMapView;

// Draws one overlay with Cairo: the outline `addPath` traces, filled (when `fills`) and
// stroked. The map view keeps the renderer its delegate gave for an overlay and draws with it
// until `setNeedsUpdate`, which asks the map to draw again. Main thread only.
class MAOverlayRenderer : public NSObject {
  OBJC_CLASS(MAOverlayRenderer, NSObject);

  Ref<MAOverlay> overlay() const { return overlay_; }
  Ref<UIColor> fillColor() const { return fillColor_; }
  void setFillColor(Ref<UIColor> color) { fillColor_ = std::move(color); }
  Ref<UIColor> strokeColor() const { return strokeColor_; }
  void setStrokeColor(Ref<UIColor> color) { strokeColor_ = std::move(color); }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width; }
  void setNeedsUpdate();
  // The map that draws it; set by the map when it keeps the renderer.
  void setMapView(const Ref<MAMapView>& map) { map_ = map; }
  // Updates asked for since the renderer was made: the cache's test hook.
  int updateCount() const { return updateCount_; }

  virtual void drawInContext(CGContextRef context, const MAMapView& map) const;

 protected:
  void setOverlay(Ref<MAOverlay> overlay) { overlay_ = std::move(overlay); }
  virtual void addPath(CGContextRef context, const MAMapView& map) const;
  virtual bool fills() const { return true; }

 private:
  Ref<MAOverlay> overlay_;
  Ref<UIColor> fillColor_;
  Ref<UIColor> strokeColor_;
  double lineWidth_ = 0;
  WeakRef<MAMapView> map_;
  int updateCount_ = 0;
};
