/*
 * Keeps the latest fix and heading and hands each new one to the live managers. Route points are
 * checked when the route is applied, wait on the main queue, and then take the same path as a
 * directly injected sample. A generation number ties each waiting point to its route, so points of
 * a replaced route do nothing when they come due. Each fix is completed from the one before it, so
 * the order of injection affects speed and course.
 */
#include "platform/location/CLDevicePosition.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/location/CLGeodesy.h"
#include "platform/location/CLLocationManager.h"

using Json = nlohmann::ordered_json;

namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kMaxRouteDelay = 24 * 60 * 60;  // seconds: later points are not scheduled

// A missing key, a value of another type and a non-finite number all give nullopt, so callers need
// only one test.
std::optional<double> number(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

bool validPoint(const Json& sample) {
  if (!sample.is_object()) return false;
  const auto latitude = number(sample, "lat");
  const auto longitude = number(sample, "lon");
  return latitude && longitude && std::fabs(*latitude) <= 90 && std::fabs(*longitude) <= 180;
}

// Degrees clockwise from north of the great circle leaving `from` towards `to`.
double initialBearing(const CLLocation::Fix& from, const CLLocation::Fix& to) {
  const double phi1 = from.latitude * kRadiansPerDegree;
  const double phi2 = to.latitude * kRadiansPerDegree;
  const double dLambda = (to.longitude - from.longitude) * kRadiansPerDegree;
  const double y = std::sin(dLambda) * std::cos(phi2);
  const double x =
      std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
  const double degrees = std::atan2(y, x) / kRadiansPerDegree;
  // atan2 answers from -180 to 180; the shift turns due west from -90 into 270, and fmod folds 360
  // back to 0.
  return std::fmod(degrees + 360, 360);
}

// Returns the pointer by reference so that a reset can put a new object in its place; a reference
// from `current()` must not be kept across a reset.
CLDevicePosition*& shared() {
  static CLDevicePosition* position = new CLDevicePosition;
  return position;
}
}  // namespace

CLDevicePosition& CLDevicePosition::current() {
  return *shared();
}

void CLDevicePosition::resetForTesting() {
  // The count carries on across the reset. Starting again at 0, the next route would get number 1,
  // and points still queued from an earlier route 1 would be played into it.
  const unsigned generation = shared()->routeGeneration_ + 1;
  delete shared();
  shared() = new CLDevicePosition;
  shared()->routeGeneration_ = generation;
}

bool CLDevicePosition::applyJSON(const Json& device) {
  if (!device.is_object()) return false;
  auto found = device.find("location");
  if (found == device.end() || !found->is_object()) return true;
  auto services = found->find("services");
  // A missing or non-boolean value keeps the present setting.
  if (services != found->end() && services->is_boolean()) servicesEnabled_ = services->get<bool>();
  auto route = found->find("route");
  if (route != found->end() && route->is_array()) scheduleRoute(*route);
  return true;
}

void CLDevicePosition::scheduleRoute(const Json& route) {
  // Counted up before any point is looked at, so an empty route also cancels the one before it.
  const unsigned generation = ++routeGeneration_;
  std::size_t index = 0;
  for (const Json& point : route) {
    const auto ms = point.is_object() ? number(point, "ms") : std::nullopt;
    // `ms` may run from 0 to 86400000 inclusive; a bad point is dropped alone and the rest are
    // still scheduled.
    if (!validPoint(point) || !ms || *ms < 0 || *ms / 1000 > kMaxRouteDelay) {
      std::fprintf(stderr, "location: route point %zu skipped: needs \"lat\", \"lon\", \"ms\"\n",
                   index++);
      continue;
    }
    ++index;
    // The block owns a copy of the point and looks up the position when it runs, since the object
    // that scheduled it may have been deleted by then.
    dispatch_after(*ms / 1000, dispatch_get_main_queue(), [point, generation] {
      CLDevicePosition& position = current();
      if (position.routeGeneration_ == generation) position.injectLocation(point);
    });
  }
}

// Fills in negative speed or course only. A fix 100 m from the last and 20 s later gets 5 m/s; one
// at the same spot gets speed 0 but keeps course -1, having no direction. Without elapsed time the
// speed stays negative.
CLLocation::Fix CLDevicePosition::completed(CLLocation::Fix fix) const {
  if (location_ == nullptr) return fix;
  const CLLocation::Fix& previous = location_->fix();
  const double seconds = fix.timestamp - previous.timestamp;
  const double metres =
      CLGeodesy::distance(previous.latitude, previous.longitude, fix.latitude, fix.longitude);
  if (fix.speed < 0 && seconds > 0) fix.speed = metres / seconds;
  if (fix.course < 0 && metres > 0) fix.course = initialBearing(previous, fix);
  return fix;
}

bool CLDevicePosition::injectLocation(const Json& sample) {
  if (!validPoint(sample)) return false;
  CLLocation::Fix fix;
  fix.latitude = *number(sample, "lat");
  fix.longitude = *number(sample, "lon");
  fix.altitude = number(sample, "alt").value_or(0);
  fix.verticalAccuracy = number(sample, "alt") ? 10 : -1;
  fix.horizontalAccuracy = number(sample, "accuracy").value_or(5);
  fix.speed = number(sample, "speed").value_or(-1);
  fix.course = number(sample, "course").value_or(-1);
  fix.timestamp = RunLoopClock::wallNow();
  // `completed` runs before the assignment, so it still sees the previous fix; storing before
  // delivery lets a manager that asks for the location get the new one.
  location_ = CLLocation::make(completed(fix));
  for (const auto& manager : managers()) manager->deliverLocation(location_);
  return true;
}

void CLDevicePosition::injectError(long code) {
  for (const auto& manager : managers()) manager->deliverError(code);
}

void CLDevicePosition::injectHeading(double trueHeading) {
  if (!std::isfinite(trueHeading)) return;
  // The inner fmod keeps the sign, so 360 is added before the second: -90 becomes 270, and 725
  // becomes 5.
  heading_ =
      CLHeading::make(std::fmod(std::fmod(trueHeading, 360) + 360, 360), RunLoopClock::wallNow());
  for (const auto& manager : managers()) manager->deliverHeading(heading_);
}

void CLDevicePosition::addManager(const Ref<CLLocationManager>& manager) {
  managers_.push_back(manager);
}

// One pass both drops the entries of dead managers and collects strong references. Callers loop
// over this separate list, which keeps each manager alive and is undisturbed if `managers_`
// changes during delivery.
std::vector<Ref<CLLocationManager>> CLDevicePosition::managers() {
  std::vector<Ref<CLLocationManager>> live;
  std::erase_if(managers_, [&live](const WeakRef<CLLocationManager>& weak) {
    auto strong = weak.lock();
    if (strong == nullptr) return true;
    live.push_back(std::move(strong));
    return false;
  });
  return live;
}
