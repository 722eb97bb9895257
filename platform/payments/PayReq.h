#pragma once

#include <cstdint>
#include <string>

#include "platform/payments/BaseReq.h"

// A payment order for WeChat, as the merchant's server signed it.
class PayReq final : public BaseReq {
  OBJC_CLASS(PayReq, BaseReq);

  std::string openID;
  std::string partnerId;
  std::string prepayId;
  std::string package;
  std::string nonceStr;
  uint32_t timeStamp = 0;
  std::string sign;
};
