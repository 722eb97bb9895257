/*
 * Keeps a page shape's style and visibility and carries changes to the map. Each style operation
 * checks its first argument, updates the field and pushes the whole style to the live renderer; a
 * rejected argument returns false and changes nothing. Show and hide go to the map instead. The
 * fields are kept whether or not the shape is on a map.
 */
#include "plugins/location/pagemap/NXMapOverlay.h"

#include <cmath>

#include "platform/graphics/UIColorCSS.h"
#include "plugins/location/pagemap/NXMapView.h"

namespace {
// Missing arguments give null, which then fails the callers' type checks.
nlohmann::ordered_json first(const nlohmann::ordered_json& args) {
  return args.is_array() && !args.empty() ? args[0] : nlohmann::ordered_json();
}

// Writes to out only on success, so a caller may pass a field directly. The value is rounded to
// float precision on the way.
bool readNumber(const nlohmann::ordered_json& value, double& out) {
  if (!value.is_number() || !std::isfinite(value.get<double>())) return false;
  out = static_cast<float>(value.get<double>());
  return true;
}

// Alpha in the new colour is ignored: an opaque red set over a colour with alpha 0.5 becomes red
// with alpha 0.5.
Ref<UIColor> withAlphaOf(const Ref<UIColor>& color, const Ref<UIColor>& previous) {
  double alpha = previous != nullptr ? previous->alpha() : 1;
  return UIColor::colorWithRed_green_blue_alpha(color->red(), color->green(), color->blue(), alpha);
}

// Built on first use and shared by all shapes, since it holds member pointers and no instance
// state.
const MVRJSOperable::Table<NXMapOverlay>& operations() {
  static const MVRJSOperable::Table<NXMapOverlay> table{{
      {"setFillColor", &NXMapOverlay::setFillColorJS},
      {"setFillOpacity", &NXMapOverlay::setFillOpacityJS},
      {"setStrokeColor", &NXMapOverlay::setStrokeColorJS},
      {"setStrokeOpacity", &NXMapOverlay::setStrokeOpacityJS},
      {"setLineWidth", &NXMapOverlay::setLineWidthJS},
      {"show", &NXMapOverlay::showJS},
      {"hide", &NXMapOverlay::hideJS},
  }};
  return table;
}
}  // namespace

OBJC_IMPLEMENT(NXMapOverlay) {}

Ref<NSObject> NXMapOverlay::init() {
  NSObject::init();
  // Starting colours give the colour operations an alpha to keep and the opacity operations a
  // colour to change.
  fillColor_ = UIColor::blackColor();
  strokeColor_ = UIColor::blackColor();
  return self();
}

std::optional<nlohmann::ordered_json> NXMapOverlay::performJSOperation(const std::string& op,
                                                                       const Json& args) {
  return operations().perform(*this, op, args);
}

nlohmann::ordered_json NXMapOverlay::setFillColorJS(const Json& args) {
  if (!first(args).is_string()) return false;
  auto color = UIColorCSS::colorWithCSS(first(args));
  if (color == nullptr) return false;
  fillColor_ = withAlphaOf(color, fillColor_);
  pushToRenderer();
  return true;
}

nlohmann::ordered_json NXMapOverlay::setStrokeColorJS(const Json& args) {
  if (!first(args).is_string()) return false;
  auto color = UIColorCSS::colorWithCSS(first(args));
  if (color == nullptr) return false;
  strokeColor_ = withAlphaOf(color, strokeColor_);
  pushToRenderer();
  return true;
}

nlohmann::ordered_json NXMapOverlay::setFillOpacityJS(const Json& args) {
  double opacity = 0;
  // Without a colour there is nothing to apply the opacity to, so the call fails before any field
  // changes.
  if (!readNumber(first(args), opacity) || fillColor_ == nullptr) return false;
  fillOpacity_ = opacity;
  fillColor_ = fillColor_->colorWithAlphaComponent(opacity);
  pushToRenderer();
  return true;
}

nlohmann::ordered_json NXMapOverlay::setStrokeOpacityJS(const Json& args) {
  double opacity = 0;
  if (!readNumber(first(args), opacity) || strokeColor_ == nullptr) return false;
  strokeOpacity_ = opacity;
  strokeColor_ = strokeColor_->colorWithAlphaComponent(opacity);
  pushToRenderer();
  return true;
}

nlohmann::ordered_json NXMapOverlay::setLineWidthJS(const Json& args) {
  // Passing the field itself is fine because a rejected value leaves it as it was.
  if (!readNumber(first(args), lineWidth_)) return false;
  pushToRenderer();
  return true;
}

nlohmann::ordered_json NXMapOverlay::showJS(const Json&) {
  // Set before looking for a map, so the choice is remembered for a shape that is not on one.
  hidden_ = false;
  if (auto map = belongMapview())
    map->setMapOverlay_isVisable(std::static_pointer_cast<NXMapOverlay>(self()), true);
  return true;
}

nlohmann::ordered_json NXMapOverlay::hideJS(const Json&) {
  hidden_ = true;
  if (auto map = belongMapview())
    map->setMapOverlay_isVisable(std::static_pointer_cast<NXMapOverlay>(self()), false);
  return true;
}

void NXMapOverlay::rebuild(const std::function<void()>& build) {
  auto me = std::static_pointer_cast<NXMapOverlay>(self());
  // The map is held in a local across the removal, so the shape can be put back even if removal
  // clears its link to the map. Without a map only the build step runs.
  Ref<NXMapView> map = belongMapview();
  if (map != nullptr) map->removeMapOverlay(me);
  build();
  if (map != nullptr) map->addMapOverlay(me);
}

void NXMapOverlay::pushToRenderer() {
  auto map = belongMapview();
  auto renderer =
      map ? map->viewForOverlay(std::static_pointer_cast<NXMapOverlay>(self())) : nullptr;
  // With no renderer yet, the new style simply waits in the fields.
  if (renderer == nullptr) return;
  renderer->setFillColor(fillColor_);
  renderer->setStrokeColor(strokeColor_);
  renderer->setLineWidth(lineWidth_);
  // Requested last, once the colours and the width are all in place.
  renderer->setNeedsUpdate();
}
