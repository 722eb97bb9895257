#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// A failure as the frameworks report it: a domain, a code and a readable description.
class NSError final : public NSObject {
  OBJC_CLASS(NSError, NSObject);

  static Ref<NSError> errorWithDomain(std::string domain, long code, std::string description);

  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const std::string& localizedDescription() const { return description_; }
  std::string description() const override;

 private:
  std::string domain_;
  long code_ = 0;
  std::string description_;
};
