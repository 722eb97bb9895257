#pragma once

#include <vector>

#include "platform/maps/MAGeometry.h"
#include "platform/objc/ClassBuilder.h"

// A shape drawn on the map by a renderer: its coordinates (GCJ-02, in order) and the map
// rect that bounds it.
class MAOverlay : public NSObject {
  OBJC_CLASS(MAOverlay, NSObject);

  const std::vector<CLLocationCoordinate2D>& coordinates() const { return coordinates_; }
  void setCoordinates(std::vector<CLLocationCoordinate2D> coordinates) {
    coordinates_ = std::move(coordinates);
  }
  std::size_t pointCount() const { return coordinates_.size(); }
  virtual MAMapRect boundingMapRect() const;

 private:
  std::vector<CLLocationCoordinate2D> coordinates_;
};
