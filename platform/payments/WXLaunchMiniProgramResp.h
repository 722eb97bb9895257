#pragma once

#include <string>

#include "platform/payments/BaseResp.h"

// A mini program's answer; `extMsg` is the text it returned.
class WXLaunchMiniProgramResp final : public BaseResp {
  OBJC_CLASS(WXLaunchMiniProgramResp, BaseResp);

  std::string extMsg;
};
