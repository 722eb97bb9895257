#pragma once

#include <string>

#include "host/MVRJSOperable.h"
#include "platform/graphics/UIColor.h"
#include "platform/maps/MAOverlay.h"

class NXMapView;

// A page shape (circle, polygon, polyline): its SDK shape, colours and line width, drawn by
// the renderer the map builds from them. Colour operations keep the previous alpha; opacity
// operations keep the previous colour. Operations: setFillColor, setFillOpacity,
// setStrokeColor, setStrokeOpacity, setLineWidth, show, hide.
class NXMapOverlay : public NSObject, public MVRJSOperable {
  OBJC_CLASS(NXMapOverlay, NSObject);

  Ref<NSObject> init() override;
  const std::string& UUID() const { return UUID_; }
  void setUUID(std::string uuid) { UUID_ = std::move(uuid); }
  bool hidden() const { return hidden_; }
  Ref<NXMapView> belongMapview() const { return belongMapview_.lock(); }
  void setBelongMapview(const Ref<NXMapView>& map) { belongMapview_ = map; }
  Ref<MAOverlay> overlay() const { return overlay_; }
  Ref<UIColor> fillColor() const { return fillColor_; }
  Ref<UIColor> strokeColor() const { return strokeColor_; }
  double lineWidth() const { return lineWidth_; }
  double fillOpacity() const { return fillOpacity_; }

  std::optional<Json> performJSOperation(const std::string& op, const Json& args) override;
  Json setFillColorJS(const Json& args);
  Json setFillOpacityJS(const Json& args);
  Json setStrokeColorJS(const Json& args);
  Json setStrokeOpacityJS(const Json& args);
  Json setLineWidthJS(const Json& args);
  Json showJS(const Json& args);
  Json hideJS(const Json& args);

 protected:
  void setOverlay(Ref<MAOverlay> overlay) { overlay_ = std::move(overlay); }
  // Takes the shape off its map, rebuilds it and puts it back.
  void rebuild(const std::function<void()>& build);

 private:
  void pushToRenderer();

  std::string UUID_;
  bool hidden_ = false;
  WeakRef<NXMapView> belongMapview_;
  Ref<MAOverlay> overlay_;
  Ref<UIColor> fillColor_;
  double fillOpacity_ = 1;
  Ref<UIColor> strokeColor_;
  double strokeOpacity_ = 1;
  double lineWidth_ = 5;
};
