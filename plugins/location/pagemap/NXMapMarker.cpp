/*
 * Holds what a page set for one marker and applies the page's change actions to it. An action
 * either changes fields and refreshes the existing view through the map, or changes content that
 * needs the marker taken off the map and added again. updateObject picks the way and returns true
 * just for the second. Without a map the fields still change and the view work is skipped. Page
 * paths are turned into system paths before they are stored or loaded.
 */
#include "plugins/location/pagemap/NXMapMarker.h"

#include <cmath>

#include "host/KJPathUtil.h"
#include "host/NXPluginParamHelper.h"
#include "plugins/location/pagemap/NXMapCoordinate.h"
#include "plugins/location/pagemap/NXMapImageStore.h"
#include "plugins/location/pagemap/NXMapView.h"

namespace {
using Json = nlohmann::ordered_json;

// A missing element or a non-array gives null, so callers can test the type without checking the
// range first.
Json at(const Json& args, std::size_t index) {
  return args.is_array() && index < args.size() ? args[index] : Json();
}

std::optional<std::string> text(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// Matches these exact texts only: the boolean true, the number 1 and "YES" all count as false.
bool truthy(const Json& value) {
  return value == "true" || value == "1" || value == "yes";
}
}  // namespace

OBJC_IMPLEMENT(NXMapMarker) {}

Ref<NXMapMarker> NXMapMarker::markerWithArray_baseURL(const Json& args, const std::string& baseURL,
                                                      const Ref<MVRAppContext>& context) {
  if (!args.is_array()) return nullptr;
  auto marker = objc_new<NXMapMarker>();
  // An unreadable point does not stop creation: the marker keeps its initial coordinate.
  if (auto point = NXMapCoordinate::pointWithJSON(at(args, 0)))
    marker->setCoordinate(point->point2CLCoordinate());
  marker->baseURL_ = baseURL;
  marker->context_ = context;
  return marker;
}

std::string NXMapMarker::title() const {
  return bubble_->label().value_or("");
}

// The context is held weakly, so this also gives an empty path once the application context is
// gone.
std::string NXMapMarker::getFullPath(const std::string& path) const {
  auto context = context_.lock();
  if (context == nullptr || path.empty()) return "";
  return KJPathUtil::h5Path2SysPath_basePath_context(path, baseURL_, context);
}

bool NXMapMarker::updateObject(const Json& payload) {
  if (!at(payload, 0).is_string()) return false;
  const std::string action = payload[0];
  // Handled before the argument check, because this action needs no argument array.
  if (action == "hideBubble") {
    if (auto map = belongMapview())
      map->mapView()->deselectAnnotation_animated(std::static_pointer_cast<NXMapMarker>(self()),
                                                  false);
    return false;
  }
  // Binding the returned temporary to a const reference keeps it alive to the end of the function.
  const Json& args = at(payload, 1);
  if (!args.is_array()) return false;
  bool changed = false;
  if (action == "setIcons") {
    changed = setIcons(args);
  } else if (action == "setBubble") {
    changed = setBubble(args);
  } else if (action == "loadImage") {
    if (!at(args, 0).is_string()) return false;
    changed = loadContentImage(NXMapImageStore::imageAtPath(getFullPath(args[0])));
  } else if (action == "loadImageDataURL") {
    if (!at(args, 0).is_string()) return false;
    changed = loadContentImage(NXMapImageStore::imageWithDataURL(args[0]));
  } else {
    // These actions refresh the view themselves, so they skip the re-add below and report false.
    return updateView(action, at(args, 0));
  }
  if (changed) readd();
  return changed;
}

// Actions that change the marker's view in place when it is on a map.
bool NXMapMarker::updateView(const std::string& action, const Json& first) {
  auto me = std::static_pointer_cast<NXMapMarker>(self());
  auto map = belongMapview();
  if (action == "setPoint") {
    auto point = NXMapCoordinate::pointWithJSON(first);
    if (point == nullptr) return false;
    setCoordinate(point->point2CLCoordinate());
    if (map != nullptr) map->mapView()->setNeedsLayout();
  } else if (action == "setIcon" || action == "setLabel") {
    bool isIcon = action == "setIcon";
    // A value that is not text becomes an empty optional, which clears the icon or label.
    std::optional<std::string> value = text(first);
    if (isIcon && value) value = getFullPath(*value);
    (isIcon ? icon_ : label_) = value;
    if (map != nullptr) map->markerViewReload(me, !isIcon, isIcon, false);
  } else if (action == "setBubbleIcon" || action == "setBubbleLabel") {
    bool isIcon = action == "setBubbleIcon";
    std::optional<std::string> value = text(first);
    if (isIcon && value) value = getFullPath(*value);
    isIcon ? bubble_->setIcon(value) : bubble_->setLabel(value);
    if (map != nullptr) map->markerViewReload(me, !isIcon, isIcon, true);
  } else if (action == "setDraggable") {
    if (!first.is_number() && !first.is_boolean()) return false;
    // Any number other than 0 turns dragging on, 0.5 included.
    canDraggable_ = first.is_boolean() ? first.get<bool>() : first.get<double>() != 0;
    if (map != nullptr) map->markerViewReload(me, false, false, false);
  } else if (action == "show" || action == "hide") {
    // Both decide by their argument alone, as pages have come to rely on.
    if (!first.is_string()) return false;
    // "hide" with "true" shows the marker, and "show" with "no" hides it.
    hidden_ = !truthy(first);
    if (map != nullptr) map->markerViewReload(me, false, false, false);
  }
  return false;
}

bool NXMapMarker::setIcons(const Json& args) {
  // Frames are replaced only when an array is given; otherwise just the duration changes. An empty
  // array removes them, and the view goes back to icon and label.
  if (at(args, 0).is_array()) {
    animationImages_.clear();
    for (const Json& path : args[0]) {
      if (!path.is_string()) continue;
      // Unreadable pictures are left out, so there can be fewer frames than paths.
      if (auto image = NXMapImageStore::imageAtPath(getFullPath(path)))
        animationImages_.push_back(image);
    }
  }
  double seconds = NXPluginParamHelper::getFloatValue_defalut(at(args, 1), kDefaultFrameDuration);
  // Zero, negative and non-finite durations become 0.5 seconds per frame.
  duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : kDefaultFrameDuration;
  return true;
}

bool NXMapMarker::loadContentImage(const Ref<UIImage>& image) {
  // A failed load keeps the picture the bubble already has and causes no re-add.
  if (image == nullptr) return false;
  bubble_->setContentImage(image);
  return true;
}

// Label and icon compare exactly: a change of letter case is a change the page wants shown.
bool NXMapMarker::setBubble(const Json& args) {
  bool changed = false;
  std::optional<std::string> label = text(at(args, 0));
  if (label != bubble_->label()) {
    bubble_->setLabel(label);
    changed = true;
  }
  std::optional<std::string> icon = text(at(args, 1));
  // The bubble stores the resolved path, so the new one must be resolved before the two are
  // compared.
  if (icon) icon = getFullPath(*icon);
  if (icon != bubble_->icon()) {
    bubble_->setIcon(icon);
    changed = true;
  }
  // A file path in element 3 wins over Base64 text in element 2. With neither, the null image
  // clears the picture and the marker is re-added. A picture that was given but failed to load
  // leaves the old one in place.
  Ref<UIImage> image;
  bool given = true;
  if (at(args, 3).is_string()) {
    image = NXMapImageStore::imageAtPath(getFullPath(args[3]));
  } else if (at(args, 2).is_string()) {
    image = NXMapImageStore::imageWithDataURL(args[2]);
  } else {
    given = false;
  }
  selected_ = NXPluginParamHelper::getBoolValue_defalut(at(args, 4), false);
  if (image != nullptr || !given) {
    bubble_->setContentImage(image);
    return true;
  }
  // When the marker is re-added, readd carries the new selection over. Only with nothing to re-add
  // is the selection applied to the map directly.
  if (changed) return true;
  if (auto map = belongMapview()) {
    auto me = std::static_pointer_cast<NXMapMarker>(self());
    if (selected_) {
      map->mapView()->selectAnnotation_animated(me, false);
    } else {
      map->mapView()->deselectAnnotation_animated(me, false);
    }
  }
  return false;
}

void NXMapMarker::readd() {
  auto map = belongMapview();
  if (map == nullptr) return;
  auto me = std::static_pointer_cast<NXMapMarker>(self());
  // The selection is saved across the removal, so addMarker sees the wanted state even if removing
  // the marker clears it.
  bool wasSelected = selected_;
  map->removeMarker(me);
  selected_ = wasSelected;
  map->addMarker(me);
}
