#include "platform/maps/MAPointAnnotation.h"

OBJC_IMPLEMENT(MAPointAnnotation) {
  builder.method<&MAPointAnnotation::title>("title").method<&MAPointAnnotation::subtitle>(
      "subtitle");
}
