#pragma once

#include "platform/objc/NSObject.h"

class ZVAMapMarker;

// What a marker view reports to the map controller: taps on its callout (drawn or the page's
// own) and on its label, each with the marker annotation (a cluster included) it shows.
// Main thread.
class ZVAnnotationViewDelegate {
 public:
  virtual ~ZVAnnotationViewDelegate() = default;
  virtual void annotationCalloutViewTapped(const Ref<ZVAMapMarker>& annotation) = 0;
  virtual void annotationLabelTapped(const Ref<ZVAMapMarker>& annotation) = 0;
};
