#pragma once

#include "platform/uikit/UIStepper.h"

// The page map's zoom control: a stepper over the map's zoom range.
class NXMapZoomControlView : public UIStepper {
  OBJC_CLASS(NXMapZoomControlView, UIStepper);
};
