#pragma once

#include <string>
#include <vector>

#include "plugins/location/nativemap/ZVAMapMarker.h"

// A group of cluster-joined markers shown as one annotation: by default a circular count
// label. Ids come from one counter shared by every map of the process and never repeat; two
// clusters are equal when their position (to five decimals) and count are, so that a pass
// that finds the same group again keeps the annotation already on the map.
class ZVClusterAnnotation : public ZVAMapMarker {
  OBJC_CLASS(ZVClusterAnnotation, ZVAMapMarker);

  static constexpr long kInitialClusterId = 16140289;
  static constexpr const char* kDefaultBackground = "#90A485";

  // Takes the next id and the default style.
  Ref<NSObject> init() override;

  long clusterId() const { return clusterId_; }
  long count() const { return count_; }
  // Also the count label's text.
  void setCount(long count);
  std::vector<Ref<ZVAMapMarker>>& markers() { return markers_; }
  const std::vector<Ref<ZVAMapMarker>>& markers() const { return markers_; }
  // The cluster's position, on the annotation and its model.
  void setCoordinate(CLLocationCoordinate2D coordinate) override;

  // "%.5F%.5F%ld" of latitude, longitude and count: what equality and the hash compare.
  std::string equalityKey() const;
  bool isEqual(const Ref<NSObject>& other) const;
  std::size_t hash() const;

 private:
  static long nextClusterId();
  void configDefaultStyles();

  long clusterId_ = 0;
  long count_ = 0;
  std::vector<Ref<ZVAMapMarker>> markers_;
};
