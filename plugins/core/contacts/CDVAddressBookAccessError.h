#pragma once

#include "platform/objc/ClassBuilder.h"

// Why no address book came: 0 the book could not be made or the request failed with a system
// error, 20 the user denied access.
class CDVAddressBookAccessError : public NSObject {
  OBJC_CLASS(CDVAddressBookAccessError, NSObject);

  static constexpr long kUnknownError = 0;
  static constexpr long kPermissionDenied = 20;

  static Ref<CDVAddressBookAccessError> initWithCode(long code);
  long errorCode() const { return errorCode_; }
  void setErrorCode(long code) { errorCode_ = code; }

 private:
  long errorCode_ = kUnknownError;
};
