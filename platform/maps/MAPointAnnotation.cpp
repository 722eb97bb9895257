/*
 * Keeps an annotation's coordinate behind a lock and tells one observer after each set.
 */
#include "platform/maps/MAPointAnnotation.h"

OBJC_IMPLEMENT(MAPointAnnotation) {
  builder.method<&MAPointAnnotation::title>("title").method<&MAPointAnnotation::subtitle>(
      "subtitle");
}

CLLocationCoordinate2D MAPointAnnotation::coordinate() const {
  std::lock_guard guard(coordinateLock_);
  return coordinate_;
}

void MAPointAnnotation::setCoordinate(CLLocationCoordinate2D coordinate) {
  {
    std::lock_guard guard(coordinateLock_);
    coordinate_ = coordinate;
  }
  // Called with the lock released, since an observer that reads the coordinate would otherwise
  // deadlock.
  if (moveObserver_) moveObserver_();
}
