#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// WeChat's answer to a request, handed to the delegate's `onResp:`; `errCode` 0 is success.
class BaseResp : public NSObject {
  OBJC_CLASS(BaseResp, NSObject);

  int errCode = 0;
  std::string errStr;
};
