/*
 * Names an orientation by using its numeric value as a table index, so the table must follow the
 * enumeration's order.
 */
#include "host/image/ZVImageOrientation.h"

const char* imageOrientationToString(UIImageOrientation orientation) {
  static constexpr const char* kNames[] = {
      "up", "down", "left", "right", "upMirrored", "downMirrored", "leftMirrored", "rightMirrored"};
  const long index = static_cast<long>(orientation);
  return index >= 0 && index < 8 ? kNames[index] : kNames[0];
}
