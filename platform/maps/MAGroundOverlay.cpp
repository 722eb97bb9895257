/*
 * Sets a ground overlay's corners, picture and opacity; the factory goes through the same setter
 * that later changes use.
 */
#include "platform/maps/MAGroundOverlay.h"

#include <algorithm>
#include <cmath>

OBJC_IMPLEMENT(MAGroundOverlay) {}

Ref<MAGroundOverlay> MAGroundOverlay::groundOverlayWithBounds_icon(MACoordinateBounds bounds,
                                                                   Ref<UIImage> icon) {
  auto overlay = objc_new<MAGroundOverlay>();
  overlay->setGroundOverlayWithBounds_icon(bounds, std::move(icon));
  return overlay;
}

void MAGroundOverlay::setGroundOverlayWithBounds_icon(MACoordinateBounds bounds,
                                                      Ref<UIImage> icon) {
  bounds_ = bounds;
  icon_ = std::move(icon);
  // The corners are kept both here and in bounds_, so the two must change together.
  setCoordinates({bounds.southWest, bounds.northEast});
}

void MAGroundOverlay::setAlpha(double alpha) {
  // NaN and infinity leave the old value; 1.5 becomes 1.
  if (std::isfinite(alpha)) alpha_ = std::clamp(alpha, 0.0, 1.0);
}
