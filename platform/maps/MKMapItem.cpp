/*
 * Turns map items into the query of an https address and has the application open it. Each item
 * gives its place as text, the optional name is escaped, and the launch options decide whether
 * driving is asked for. The result of opening goes straight back to the caller.
 */
#include "platform/maps/MKMapItem.h"

#include <cstdio>

#include "platform/foundation/NSCharacterSet.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"

OBJC_IMPLEMENT(MKMapItem) {}

namespace {
using Json = MKMapItem::Json;

std::string escaped(const std::string& text) {
  // Escapes what is not alphanumeric, so a name holding "&" or "=" can't split the query.
  return PercentEncoding::encode(text, NSCharacterSet::alphanumericCharacterSet());
}

bool drives(const Json& options) {
  // Checked first because value() throws on JSON that is not an object, such as null.
  return options.is_object() &&
         options.value(MKMapItem::MKLaunchOptionsDirectionsModeKey, std::string()) ==
             MKMapItem::MKLaunchOptionsDirectionsModeDriving;
}

bool open(const std::string& query) {
  return UIApplication::sharedApplication()->openURL(std::string("https://") +
                                                     MKMapItem::kMapsHost + "/?" + query);
}
}  // namespace

Ref<MKMapItem> MKMapItem::mapItemForCurrentLocation() {
  auto item = objc_new<MKMapItem>();
  item->currentLocation_ = true;
  return item;
}

Ref<MKMapItem> MKMapItem::initWithPlacemark(CLLocationCoordinate2D coordinate) {
  auto item = objc_new<MKMapItem>();
  item->coordinate_ = coordinate;
  return item;
}

std::string MKMapItem::place() const {
  // Already escaped, since callers put this text into the query as it is.
  if (currentLocation_) return "Current%20Location";
  char text[64];
  // Latitude comes first: 39.9 and 116.4 give "39.900000,116.400000".
  std::snprintf(text, sizeof text, "%.6f,%.6f", coordinate_.latitude, coordinate_.longitude);
  return text;
}

bool MKMapItem::openMapsWithItems_launchOptions(const std::vector<Ref<MKMapItem>>& items,
                                                const Json& launchOptions) {
  // The empty check has to come first, as front() and back() need an element. Items between the
  // two ends are not used, so they may be null.
  if (items.empty() || items.front() == nullptr || items.back() == nullptr) return false;
  if (items.size() == 1) return items.front()->openInMapsWithLaunchOptions(launchOptions);
  const Ref<MKMapItem>& destination = items.back();
  std::string query = "saddr=" + items.front()->place() + "&daddr=" + destination->place();
  if (!destination->name_.empty()) query += "&q=" + escaped(destination->name_);
  if (drives(launchOptions)) query += "&dirflg=d";
  return open(query);
}

bool MKMapItem::openInMapsWithLaunchOptions(const Json& launchOptions) {
  std::string query = "ll=" + place();
  if (!name_.empty()) query += "&q=" + escaped(name_);
  // Driving replaces the pin query, name included, with a route that gives only its destination.
  if (drives(launchOptions)) query = "daddr=" + place() + "&dirflg=d";
  return open(query);
}
