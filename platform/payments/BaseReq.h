#pragma once

#include "platform/objc/NSObject.h"

// A request handed to WeChat (WXApi sendReq:completion:).
class BaseReq : public NSObject {
  OBJC_CLASS(BaseReq, NSObject);
};
