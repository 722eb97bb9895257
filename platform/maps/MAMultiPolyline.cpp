/*
 * Builds a polyline together with the point indexes at which its styles start. The setter cleans
 * its input, so readers of the indexes can count on a strictly rising list within the point range.
 */
#include "platform/maps/MAMultiPolyline.h"

#include <algorithm>

OBJC_IMPLEMENT(MAMultiPolyline) {}

Ref<MAMultiPolyline> MAMultiPolyline::polylineWithCoordinates_count_drawStyleIndexes(
    const std::vector<CLLocationCoordinate2D>& coordinates, unsigned long count,
    std::vector<unsigned long> drawStyleIndexes) {
  auto shape = objc_new<MAMultiPolyline>();
  shape->setPolylineWithCoordinates_count_drawStyleIndexes(coordinates, count,
                                                           std::move(drawStyleIndexes));
  return shape;
}

void MAMultiPolyline::setPolylineWithCoordinates_count_drawStyleIndexes(
    const std::vector<CLLocationCoordinate2D>& coordinates, unsigned long count,
    std::vector<unsigned long> drawStyleIndexes) {
  // Clamped first, because both the iterator arithmetic and the index filter below rely on it.
  count = std::min<unsigned long>(count, coordinates.size());
  setCoordinates({coordinates.begin(), coordinates.begin() + long(count)});
  // Only indexes of points that exist, rising, start a style.
  std::vector<unsigned long> kept;
  // With 5 points, the input 0, 3, 3, 2, 7 keeps 0 and 3.
  for (unsigned long index : drawStyleIndexes) {
    if (index < count && (kept.empty() || index > kept.back())) kept.push_back(index);
  }
  drawStyleIndexes_ = std::move(kept);
}
