#pragma once

#include "host/WXView.h"

// The map component's view: the controller's map view is its only subview.
class ZVMapContainerView : public WXView {
  OBJC_CLASS(ZVMapContainerView, WXView);
};
