#pragma once

#include <functional>

#include "platform/contacts/ABAddressBook.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/core/contacts/CDVAddressBookAccessError.h"

// Makes an address book and asks the user for access to it. The completion runs exactly once,
// on the main thread: with the book and an error of code 0 when access is granted; without a
// book and code 20 when it is refused; without a book and code 0 when the book cannot be made
// or the request fails. Any calling thread.
class CDVAddressBookHelper : public NSObject {
  OBJC_CLASS(CDVAddressBookHelper, NSObject);

  using Completion =
      std::function<void(ABAddressBookRef book, Ref<CDVAddressBookAccessError> error)>;

  void createAddressBook(Completion completion);
};
