/*
 * Holds a place's name, coordinate and uid. The factory fills all three, and the public methods
 * after that only read them.
 */
#pragma once

#include <string>

#include "platform/maps/MAGeometry.h"
#include "platform/objc/ClassBuilder.h"

// A place of the base map that a tap hit ("mapView:didTouchPois:").
class MATouchPoi : public NSObject {
  OBJC_CLASS(MATouchPoi, NSObject);

 public:
  static Ref<MATouchPoi> make(std::string name, CLLocationCoordinate2D coordinate, std::string uid);
  // Returned by reference, so it must not outlive the object.
  const std::string& name() const { return name_; }
  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  const std::string& uid() const { return uid_; }

 private:
  std::string name_;
  CLLocationCoordinate2D coordinate_;
  std::string uid_;
};
