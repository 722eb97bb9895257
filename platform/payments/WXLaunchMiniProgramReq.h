#pragma once

#include <string>

#include "platform/payments/BaseReq.h"

// Opens a WeChat mini program. `miniProgramType`: 0 release, 1 test, 2 preview.
class WXLaunchMiniProgramReq final : public BaseReq {
  OBJC_CLASS(WXLaunchMiniProgramReq, BaseReq);

  std::string userName;
  std::string path;
  unsigned long miniProgramType = 0;
};
