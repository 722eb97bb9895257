#pragma once

#include "platform/uikit/UIView.h"

// The view of a plain native-page component, and the base of components' container views.
class WXView : public UIView {
  OBJC_CLASS(WXView, UIView);
};
