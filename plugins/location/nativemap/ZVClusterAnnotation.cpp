/*
 * Gives a cluster its id, default count label and identity. A new cluster starts with count 0; the
 * clustering pass then sets position and count, which are mirrored into the model that the view
 * draws from. Equality and hash share one text key, so they change with either value.
 */
#include "plugins/location/nativemap/ZVClusterAnnotation.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <random>

#include "host/WXConvert.h"

OBJC_IMPLEMENT(ZVClusterAnnotation) {}

namespace {
constexpr double kLabelWidth = 40;
}  // namespace

Ref<NSObject> ZVClusterAnnotation::init() {
  ZVAMapMarker::init();
  clusterId_ = nextClusterId();
  configDefaultStyles();
  return self();
}

long ZVClusterAnnotation::nextClusterId() {
  // Clustering passes of several maps may run at once, each on its own queue.
  static std::atomic<long> counter{kInitialClusterId};
  thread_local std::minstd_rand random{std::random_device{}()};
  const long step = long(random() % 10) + 1;
  // Returns the counter's new value, which no other caller can get: from 16140289 a step of 4
  // gives 16140293.
  return counter.fetch_add(step) + step;
}

void ZVClusterAnnotation::configDefaultStyles() {
  auto model = objc_new<ZVMapMarkerModel>();
  auto label = objc_new<ZVMapLabelModel>();
  label->content = std::to_string(count_);
  label->color = UIColor::whiteColor();
  label->bgColor = WXConvert::UIColor(kDefaultBackground);
  label->textAlign = 1;
  label->fontSize = 16;
  label->width = kLabelWidth;
  label->height = kLabelWidth;
  // Half of the 40-point side, which makes the square label a circle.
  label->borderRadius = kLabelWidth / 2;
  label->alpha = 0.7;
  model->labelModel = label;
  model->alpha = 1;
  markerModel = model;
}

void ZVClusterAnnotation::setCount(long count) {
  count_ = count;
  if (markerModel != nullptr && markerModel->labelModel != nullptr) {
    markerModel->labelModel->content = std::to_string(count);
  }
}

void ZVClusterAnnotation::setCoordinate(CLLocationCoordinate2D coordinate) {
  ZVAMapMarker::setCoordinate(coordinate);
  if (markerModel != nullptr) markerModel->coordinate = coordinate;
}

std::string ZVClusterAnnotation::equalityKey() const {
  char text[96];
  // Latitude 39.9, longitude 116.4 and count 3 give "39.90000116.400003"; id and members play no
  // part.
  std::snprintf(text, sizeof text, "%.5F%.5F%ld", coordinate().latitude, coordinate().longitude,
                count_);
  return text;
}

bool ZVClusterAnnotation::isEqual(const Ref<NSObject>& other) const {
  auto cluster = std::dynamic_pointer_cast<ZVClusterAnnotation>(other);
  return cluster != nullptr && cluster->equalityKey() == equalityKey();
}

std::size_t ZVClusterAnnotation::hash() const {
  return std::hash<std::string>{}(equalityKey());
}
