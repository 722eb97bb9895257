#pragma once

#include <vector>

#include "platform/maps/MAPolyline.h"

// A polyline drawn in several styles: style k starts at the point `drawStyleIndexes[k]` and
// runs to the start of the next style (the multi-coloured renderer's colours, in order).
class MAMultiPolyline : public MAPolyline {
  OBJC_CLASS(MAMultiPolyline, MAPolyline);

  static Ref<MAMultiPolyline> polylineWithCoordinates_count_drawStyleIndexes(
      const std::vector<CLLocationCoordinate2D>& coordinates, unsigned long count,
      std::vector<unsigned long> drawStyleIndexes);
  const std::vector<unsigned long>& drawStyleIndexes() const { return drawStyleIndexes_; }
  void setPolylineWithCoordinates_count_drawStyleIndexes(
      const std::vector<CLLocationCoordinate2D>& coordinates, unsigned long count,
      std::vector<unsigned long> drawStyleIndexes);

 private:
  std::vector<unsigned long> drawStyleIndexes_;
};
