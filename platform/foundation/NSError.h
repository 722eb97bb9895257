#pragma once

#include <map>
#include <string>

#include "platform/objc/NSObject.h"

// A failure as the frameworks report it: a domain, a code and a readable description.
class NSError final : public NSObject {
  OBJC_CLASS(NSError, NSObject);

  static Ref<NSError> errorWithDomain(std::string domain, long code, std::string description);
  // An error described by its entries alone; its description is the device's generic one.
  static Ref<NSError> errorWithDomain_code_userInfo(std::string domain, long code,
                                                    std::map<std::string, std::string> userInfo);

  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const std::string& localizedDescription() const { return description_; }
  std::string description() const override;
  const std::map<std::string, std::string>& userInfo() const { return userInfo_; }

 private:
  std::string domain_;
  long code_ = 0;
  std::string description_;
  std::map<std::string, std::string> userInfo_;
};
