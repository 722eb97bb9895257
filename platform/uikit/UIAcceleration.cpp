/*
 * Builds a filled sample in one call and binds its readings as selectors; with no setters, make is
 * where the values get in.
 */
#include "platform/uikit/UIAcceleration.h"

OBJC_IMPLEMENT(UIAcceleration) {
  builder.method<&UIAcceleration::x>("x")
      .method<&UIAcceleration::y>("y")
      .method<&UIAcceleration::z>("z")
      .method<&UIAcceleration::timestamp>("timestamp");
}

Ref<UIAcceleration> UIAcceleration::make(double x, double y, double z, double timestamp) {
  auto sample = objc_new<UIAcceleration>();
  sample->x_ = x;
  sample->y_ = y;
  sample->z_ = z;
  sample->timestamp_ = timestamp;
  return sample;
}
