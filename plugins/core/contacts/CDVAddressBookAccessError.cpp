/*
 * Carries a numeric code in a runtime object; initWithCode is static and makes a new instance
 * through the runtime on each call.
 */
#include "plugins/core/contacts/CDVAddressBookAccessError.h"

OBJC_IMPLEMENT(CDVAddressBookAccessError) {
  builder.method<&CDVAddressBookAccessError::errorCode>("errorCode");
}

Ref<CDVAddressBookAccessError> CDVAddressBookAccessError::initWithCode(long code) {
  auto error = std::static_pointer_cast<CDVAddressBookAccessError>(
      class_createInstance(CDVAddressBookAccessError::class_()));
  error->setErrorCode(code);
  return error;
}
