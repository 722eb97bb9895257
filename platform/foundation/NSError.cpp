/*
 * Creates errors from a domain, a code and a text, and offers those three to scripts. The userInfo
 * variant composes a generic text, goes through the plain factory and then attaches its entries,
 * which do not affect that text.
 */
#include "platform/foundation/NSError.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSError) {
  builder.scriptVisible()
      .scriptMethod<&NSError::code>("code")
      .scriptMethod<&NSError::domain>("domain")
      .scriptMethod<&NSError::localizedDescription>("localizedDescription");
}

Ref<NSError> NSError::errorWithDomain(std::string domain, long code, std::string description) {
  auto error = objc_new<NSError>();
  error->domain_ = std::move(domain);
  error->code_ = code;
  error->description_ = std::move(description);
  return error;
}

Ref<NSError> NSError::errorWithDomain_code_userInfo(std::string domain, long code,
                                                    std::map<std::string, std::string> userInfo) {
  // Composed before the call below moves the domain away. Domain "Net" with code 5 ends in "(Net
  // error 5.)".
  std::string description =
      "The operation couldn't be completed. (" + domain + " error " + std::to_string(code) + ".)";
  auto error = errorWithDomain(std::move(domain), code, std::move(description));
  error->userInfo_ = std::move(userInfo);
  return error;
}

std::string NSError::description() const {
  return domain_ + " " + std::to_string(code_) + ": " + description_;
}
