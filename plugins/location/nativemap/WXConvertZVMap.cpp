/*
 * Turns the JSON a page gives for markers, polylines, polygons, circles and controls into map
 * model objects, and adds a few coordinate, image and rectangle helpers. A converter first checks
 * its required keys and stops without them, then builds a Lengths for the page instance and copies
 * the rest key by key. The apply helpers leave a target alone when its key is not found, so
 * defaults survive on a new model and earlier values survive on an updated one. Markers are the
 * one kind that can be updated in place.
 */
#include "plugins/location/nativemap/WXConvertZVMap.h"

#include <algorithm>
#include <optional>
#include <string>

#include "host/WXConvert.h"
#include "host/WXSDKInstance.h"
#include "platform/foundation/NumberCast.h"
#include "platform/graphics/UIGraphics.h"
#include "plugins/location/nativemap/ZVExtend.h"

namespace {

using Json = nlohmann::ordered_json;

// The shared lookup for page keys. The helpers below take a null result to mean "not given" and
// skip the key.
const Json* field(const Json& info, const char* key) {
  return ZVExtend::zv_safeObjectForKey(info, key);
}

// Page lengths in points.
class Lengths {
 public:
  // Scale and viewport width are read once here, so the lengths of one conversion agree with each
  // other. Without an instance the scale is 1.
  explicit Lengths(const Ref<WXSDKInstance>& instance)
      : scale_(instance != nullptr ? instance->pixelScaleFactor() : 1),
        viewport_(WXSDKInstance::viewportWidth()) {}
  double operator()(const Json& value) const {
    return WXConvert::WXPixelType(value, scale_, viewport_);
  }
  // For model fields that hold whole numbers, such as the callout anchors; it converts the page
  // length first and then narrows it to long.
  long whole(const Json& value) const { return nx_saturate<long>((*this)(value)); }

 private:
  double scale_;
  double viewport_;
};

// Gives 0 for "left" and 2 for "right". Everything else is 1, so "center", a misspelling and
// "LEFT" all centre the text, as the comparison is case-sensitive.
long textAlignment(const Json& value) {
  const std::string text = WXConvert::NSString(value);
  if (text == "left") return 0;
  if (text == "right") return 2;
  return 1;
}

// The base of the other apply helpers. The target must already hold its default or earlier value,
// because nothing is written when the key is not found.
template <class T, class Convert>
void apply(const Json& info, const char* key, T& target, Convert convert) {
  if (const Json* value = field(info, key)) target = convert(*value);
}

void applyText(const Json& info, const char* key, std::string& target) {
  apply(info, key, target, WXConvert::NSString);
}

void applyNumber(const Json& info, const char* key, double& target) {
  apply(info, key, target, WXConvert::CGFloat);
}

void applyColor(const Json& info, const char* key, Ref<UIColor>& target) {
  apply(info, key, target, WXConvert::UIColor);
}

void applyLength(const Json& info, const char* key, double& target, const Lengths& length) {
  apply(info, key, target, length);
}

void applyWholeLength(const Json& info, const char* key, long& target, const Lengths& length) {
  apply(info, key, target, [&](const Json& value) { return length.whole(value); });
}

// Sets the defaults before any page key is read. fillCallout overwrites just the keys it finds, so
// these values hold until the page gives others.
Ref<ZVMapCalloutModel> newCallout() {
  auto callout = objc_new<ZVMapCalloutModel>();
  callout->color = UIColor::blackColor();
  callout->fontSize = 14;
  callout->borderColor = UIColor::whiteColor();
  callout->bgColor = UIColor::whiteColor();
  callout->display = "BYCLICK";
  callout->textAlign = 1;
  return callout;
}

// Runs on new and existing callouts alike. Here fontSize, borderRadius and padding are taken as
// plain numbers, while borderWidth and the anchors go through the page length conversion.
void fillCallout(ZVMapCalloutModel& callout, const Json& info, const Lengths& length) {
  applyText(info, "content", callout.content);
  applyColor(info, "color", callout.color);
  applyNumber(info, "fontSize", callout.fontSize);
  applyNumber(info, "borderRadius", callout.borderRadius);
  applyLength(info, "borderWidth", callout.borderWidth, length);
  applyColor(info, "borderColor", callout.borderColor);
  applyColor(info, "bgColor", callout.bgColor);
  applyNumber(info, "padding", callout.padding);
  applyText(info, "display", callout.display);
  applyWholeLength(info, "anchorX", callout.anchorX, length);
  applyWholeLength(info, "anchorY", callout.anchorY, length);
  apply(info, "textAlign", callout.textAlign, textAlignment);
}

// The model is made on first mention, with "BYCLICK" as its display. Later calls reuse it, so an
// update with just "anchorX" keeps the earlier display and anchorY.
void fillCustomCallout(ZVMapMarkerModel& marker, const Json& info, const Lengths& length) {
  if (marker.customCallout == nullptr) {
    marker.customCallout = objc_new<ZVMapCustomCalloutModel>();
    marker.customCallout->display = "BYCLICK";
  }
  applyText(info, "display", marker.customCallout->display);
  applyWholeLength(info, "anchorX", marker.customCallout->anchorX, length);
  applyWholeLength(info, "anchorY", marker.customCallout->anchorY, length);
}

// Label defaults differ from the callout's: font size 16 rather than 14, and a clear border and
// background rather than white ones.
Ref<ZVMapLabelModel> newLabel() {
  auto label = objc_new<ZVMapLabelModel>();
  label->color = UIColor::blackColor();
  label->fontSize = 16;
  label->borderColor = UIColor::clearColor();
  label->bgColor = UIColor::clearColor();
  label->textAlign = 1;
  return label;
}

// Unlike in fillCallout, borderRadius and padding are page lengths here, and the anchors keep
// their fractions. Width and height are plain numbers.
void fillLabel(ZVMapLabelModel& label, const Json& info, const Lengths& length) {
  applyText(info, "content", label.content);
  applyColor(info, "color", label.color);
  applyNumber(info, "fontSize", label.fontSize);
  applyLength(info, "anchorX", label.anchorX, length);
  applyLength(info, "anchorY", label.anchorY, length);
  applyLength(info, "borderWidth", label.borderWidth, length);
  applyColor(info, "borderColor", label.borderColor);
  applyLength(info, "borderRadius", label.borderRadius, length);
  applyColor(info, "bgColor", label.bgColor);
  applyLength(info, "padding", label.padding, length);
  apply(info, "textAlign", label.textAlign, textAlignment);
  // Unlike the other keys, these three fall back to their defaults on every update.
  label.width = 0;
  label.height = 0;
  label.alpha = 1;
  applyNumber(info, "width", label.width);
  applyNumber(info, "height", label.height);
  applyNumber(info, "alpha", label.alpha);
}

// Without an "anchor" object the marker's anchor stays. With one, both coordinates are set, and a
// missing one gets its default instead of its earlier value: a marker at (0, 0) updated with {"x":
// 0.2} ends at (0.2, 1).
void applyAnchor(ZVMapMarkerModel& marker, const Json& info) {
  const Json* anchor = field(info, "anchor");
  if (anchor == nullptr || !anchor->is_object()) return;
  const Json* x = field(*anchor, "x");
  const Json* y = field(*anchor, "y");
  marker.anchor.x = x != nullptr ? nx_saturate<float>(WXConvert::CGFloat(*x)) : 0.5;
  marker.anchor.y = y != nullptr ? nx_saturate<float>(WXConvert::CGFloat(*y)) : 1;
}

// Needs "longitude" and "latitude" to be present: both lookups are dereferenced unchecked, and
// parseMarker_oldMarker_pixelScaleFactor tests them before calling.
void applyMarkerKeys(ZVMapMarkerModel& marker, const Json& info, const Lengths& length) {
  marker.coordinate = WXConvertZVMap::CLLocationCoordinate2DLongitude_latitude(
      WXConvert::CGFloat(*field(info, "longitude")), WXConvert::CGFloat(*field(info, "latitude")));
  // Written on every call, unlike the optional keys below: when "id" is absent a JSON null is
  // converted, and the result replaces the earlier id on an update too.
  marker._id = WXConvert::NSInteger(info.is_object() && info.contains("id") ? info["id"] : Json());
  if (const Json* title = field(info, "title")) marker.title = WXConvert::NSString(*title);
  applyNumber(info, "alpha", marker.alpha);
  // The number is read as a floating-point value first and then narrowed to the model's integer
  // type.
  apply(info, "zIndex", marker.zIndex,
        [](const Json& value) { return nx_saturate<long long>(WXConvert::CGFloat(value)); });
  apply(info, "rotate", marker.rotate, WXConvert::NSInteger);
  applyLength(info, "width", marker.width, length);
  applyLength(info, "height", marker.height, length);
  applyText(info, "iconPath", marker.iconPath);
  applyText(info, "ariaLabel", marker.ariaLabel);
  apply(info, "joinCluster", marker.joinCluster, WXConvert::BOOL);
  applyAnchor(marker, info);
}

void applyMarkerParts(ZVMapMarkerModel& marker, const Json& info, const Lengths& length) {
  const Json* custom = field(info, "customCallout");
  const Json* callout = field(info, "callout");
  // A customCallout object wins over a callout in the same info, which is then not read. A
  // customCallout of another type does not block it. The branch not taken leaves its model as it
  // was.
  if (custom != nullptr && custom->is_object()) {
    fillCustomCallout(marker, *custom, length);
  } else if (callout != nullptr && callout->is_object()) {
    if (marker.callout == nullptr) marker.callout = newCallout();
    fillCallout(*marker.callout, *callout, length);
  }
  const Json* label = field(info, "label");
  if (label != nullptr && label->is_object()) {
    // Made once and then refilled, so a later update changes the same label object.
    if (marker.labelModel == nullptr) marker.labelModel = newLabel();
    fillLabel(*marker.labelModel, *label, length);
  }
}

// A new marker starts opaque, with the same anchor that applyAnchor falls back to. Updates skip
// this, so they do not reset alpha.
Ref<ZVMapMarkerModel> newMarker() {
  auto marker = objc_new<ZVMapMarkerModel>();
  marker->alpha = 1;
  marker->anchor = CGPointMake(0.5, 1);
  return marker;
}

}  // namespace

Ref<ZVMapMarkerModel> WXConvertZVMap::Marker_pixelScaleFactor(const Json& info,
                                                              const Ref<WXSDKInstance>& instance) {
  return parseMarker_oldMarker_pixelScaleFactor(info, nullptr, instance);
}

Ref<ZVMapMarkerModel> WXConvertZVMap::updateMarker_info_pixelScaleFactor(
    const Ref<ZVMapMarkerModel>& marker, const Json& info, const Ref<WXSDKInstance>& instance) {
  return parseMarker_oldMarker_pixelScaleFactor(info, marker, instance);
}

Ref<ZVMapMarkerModel> WXConvertZVMap::parseMarker_oldMarker_pixelScaleFactor(
    const Json& info, const Ref<ZVMapMarkerModel>& oldMarker, const Ref<WXSDKInstance>& instance) {
  // Both coordinates are required even for an update. Without them a new marker gives null, and an
  // update returns the old marker with none of its other keys applied: {"id": 3, "alpha": 0.5}
  // changes nothing.
  if (field(info, "longitude") == nullptr || field(info, "latitude") == nullptr) return oldMarker;
  // An update changes the old object itself and returns it, so other holders of that marker see
  // the new values.
  Ref<ZVMapMarkerModel> marker = oldMarker != nullptr ? oldMarker : newMarker();
  const Lengths length(instance);
  applyMarkerKeys(*marker, info, length);
  applyMarkerParts(*marker, info, length);
  return marker;
}

Ref<ZVPolylineModel> WXConvertZVMap::Polyline_pixelScaleFactor(const Json& info,
                                                               const Ref<WXSDKInstance>& instance) {
  const Json* points = field(info, "points");
  // An empty array passes this test and gives a polyline without points. The elements are not
  // checked here, just copied as JSON.
  if (points == nullptr || !points->is_array()) return nullptr;
  const Lengths length(instance);
  auto polyline = objc_new<ZVPolylineModel>();
  polyline->points = *points;
  // Values such as this list are kept as the page's JSON, with no conversion here, while the plain
  // "color" becomes text.
  apply(info, "colorList", polyline->_colorList, [](const Json& value) { return value; });
  applyText(info, "color", polyline->color);
  applyLength(info, "width", polyline->width, length);
  apply(info, "dottedLine", polyline->dottedLine, WXConvert::BOOL);
  apply(info, "arrowLine", polyline->arrowLine, WXConvert::BOOL);
  apply(info, "arrowIconPath", polyline->arrowIconPath, [](const Json& value) { return value; });
  apply(info, "borderColor", polyline->borderColor, [](const Json& value) { return value; });
  applyLength(info, "borderWidth", polyline->borderWidth, length);
  applyText(info, "level", polyline->level);
  return polyline;
}

Ref<ZVPolygonModel> WXConvertZVMap::Polygon_pixelScaleFactor(const Json& info,
                                                             const Ref<WXSDKInstance>& instance) {
  const Json* points = field(info, "points");
  // As for a polyline, "points" must be an array but may be empty. Its elements are stored without
  // checking.
  if (points == nullptr || !points->is_array()) return nullptr;
  const Lengths length(instance);
  auto polygon = objc_new<ZVPolygonModel>();
  polygon->points = *points;
  apply(info, "fillColor", polygon->fillColor, [](const Json& value) { return value; });
  applyLength(info, "strokeWidth", polygon->strokeWidth, length);
  apply(info, "strokeColor", polygon->strokeColor, [](const Json& value) { return value; });
  apply(info, "zIndex", polygon->zIndex,
        [](const Json& value) { return nx_saturate<long long>(WXConvert::CGFloat(value)); });
  applyText(info, "level", polygon->level);
  return polygon;
}

Ref<ZVCircleModel> WXConvertZVMap::Circle_pixelScaleFactor(const Json& info,
                                                           const Ref<WXSDKInstance>& instance) {
  const Json* longitude = field(info, "longitude");
  const Json* latitude = field(info, "latitude");
  // A circle needs its centre. A missing radius is accepted and leaves the model's initial value.
  if (longitude == nullptr || latitude == nullptr) return nullptr;
  const Lengths length(instance);
  auto circle = objc_new<ZVCircleModel>();
  circle->coord = CLLocationCoordinate2DLongitude_latitude(WXConvert::CGFloat(*longitude),
                                                           WXConvert::CGFloat(*latitude));
  // The radius is a plain number and is not scaled with the page, whereas strokeWidth is a page
  // length.
  applyNumber(info, "radius", circle->radius);
  applyLength(info, "strokeWidth", circle->strokeWidth, length);
  apply(info, "color", circle->color, [](const Json& value) { return value; });
  apply(info, "fillColor", circle->fillColor, [](const Json& value) { return value; });
  applyText(info, "level", circle->level);
  return circle;
}

Ref<ZVMapControl> WXConvertZVMap::Control_pixelScaleFactor(const Json& info,
                                                           const Ref<WXSDKInstance>& instance) {
  const Json* position = field(info, "position");
  const Json* iconPath = field(info, "iconPath");
  // Only presence is required here: a position that is not an object still gives a control, whose
  // ZVMapPosition then keeps its initial values.
  if (position == nullptr || iconPath == nullptr) return nullptr;
  const Lengths length(instance);
  auto control = objc_new<ZVMapControl>();
  apply(info, "id", control->_id, WXConvert::NSInteger);
  control->iconPath = *iconPath;
  apply(info, "clickable", control->clickable, WXConvert::BOOL);
  // Made before the type test so that a returned control always has a position object to read.
  control->position = objc_new<ZVMapPosition>();
  if (position->is_object()) {
    applyLength(*position, "left", control->position->left, length);
    applyLength(*position, "top", control->position->top, length);
    applyLength(*position, "width", control->position->width, length);
    applyLength(*position, "height", control->position->height, length);
  }
  return control;
}

CLLocationCoordinate2D WXConvertZVMap::CLLocationCoordinate2DLongitude_latitude(double longitude,
                                                                                double latitude) {
  // The arguments come longitude first but the struct holds latitude first, so (116.4, 39.9)
  // becomes latitude 39.9 and longitude 116.4.
  return CLLocationCoordinate2D{latitude, longitude};
}

bool WXConvertZVMap::CLLocationCoordinateEqualToCoordinate(CLLocationCoordinate2D a,
                                                           CLLocationCoordinate2D b) {
  // An exact comparison without tolerance: 39.9 and 39.9000001 differ, and a NaN in either
  // coordinate makes the two unequal.
  return a.latitude == b.latitude && a.longitude == b.longitude;
}

Ref<UIImage> WXConvertZVMap::resizeWithImage_scaleSize(const Ref<UIImage>& image, CGSize size) {
  // Written as a negated "greater than" so that a NaN size is refused along with zero and negative
  // ones.
  if (image == nullptr || !(size.width > 0) || !(size.height > 0)) return nullptr;
  // False keeps transparency, and 0 takes the scale of the device's screen. The context opened
  // here must be closed below, and the image has to be read before that.
  UIGraphicsBeginImageContextWithOptions(size, false, 0);
  image->drawInRect(CGRectMake(0, 0, size.width, size.height));
  Ref<UIImage> resized = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return resized;
}

// Gives the shift that brings inner inside outer, or (0, 0) when it already fits. Edges are
// narrowed to float before they are subtracted, so the result has single precision.
CGPoint WXConvertZVMap::offsetToContainRect_inRect(CGRect inner, CGRect outer) {
  const auto f = [](double value) { return nx_saturate<float>(value); };
  const float innerMinX = f(inner.origin.x), innerMaxX = f(inner.origin.x + inner.size.width);
  const float outerMinX = f(outer.origin.x), outerMaxX = f(outer.origin.x + outer.size.width);
  const float innerMinY = f(inner.origin.y), innerMaxY = f(inner.origin.y + inner.size.height);
  const float outerMinY = f(outer.origin.y), outerMaxY = f(outer.origin.y + outer.size.height);
  // The right edge goes first: with outer from 0 to 100, an inner from 90 to 120 gives -20. One
  // from -10 to 20 gives 0 here, and the next line then gives 10. An inner too wide on both sides
  // is lined up on the right.
  float dx = std::min(outerMaxX - innerMaxX, 0.0f);
  if (dx == 0) dx = std::max(outerMinX - innerMinX, 0.0f);
  // Vertically the top edge goes first, so an inner too tall on both sides is lined up at the top:
  // from -10 to 120 within 0 to 100 gives 10, not -20.
  float dy = std::max(outerMinY - innerMinY, 0.0f);
  if (dy == 0) dy = std::min(outerMaxY - innerMaxY, 0.0f);
  return CGPointMake(dx, dy);
}

UIEdgeInsets WXConvertZVMap::Padding(const Json& array) {
  const auto at = [&](std::size_t index) -> double {
    const Json* value = ZVExtend::zv_safeObjectForKey(array, index);
    return value != nullptr ? nx_saturate<float>(WXConvert::CGFloat(*value)) : 0.0;
  };
  // The page's order is top, left, bottom, right, and a missing entry counts as 0: [10, 20] gives
  // top 10, left 20, bottom 0 and right 0.
  return UIEdgeInsets{at(0), at(1), at(2), at(3)};
}
