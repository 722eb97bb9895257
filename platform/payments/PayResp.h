#pragma once

#include <string>

#include "platform/payments/BaseResp.h"

// WeChat's answer to a payment; `returnKey` is what the merchant's server gave back.
class PayResp final : public BaseResp {
  OBJC_CLASS(PayResp, BaseResp);

  std::string returnKey;
};
