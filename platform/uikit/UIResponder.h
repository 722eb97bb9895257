#pragma once

#include "platform/objc/ClassBuilder.h"

// The base of the application, views and view controllers, as on the device. Events reach
// this stand-in through the application's drivers, so it carries no responder chain yet.
class UIResponder : public NSObject {
  OBJC_CLASS(UIResponder, NSObject);
};
