// The rectangle the bridge's native classes take and return, laid out and encoded as the
// device's CGRect, so a page's "CGRect" descriptor fits it.
#pragma once

#include "platform/objc/ObjcTypes.h"

struct NXBridgePoint {
  double x = 0;
  double y = 0;
};

struct NXBridgeSize {
  double width = 0;
  double height = 0;
};

struct NXBridgeRect {
  NXBridgePoint origin;
  NXBridgeSize size;
};

OBJC_STRUCT_TYPE(NXBridgeRect, "{CGRect={CGPoint=dd}{CGSize=dd}}");
