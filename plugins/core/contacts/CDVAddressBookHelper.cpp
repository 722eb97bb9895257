/*
 * Opens an address book, requests access and reports the outcome through one completion. Each
 * outcome passes through onMainThread, which blocks the answering thread until the completion has
 * returned.
 */
#include "plugins/core/contacts/CDVAddressBookHelper.h"

#include <cstdio>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSThread.h"

OBJC_IMPLEMENT(CDVAddressBookHelper) {}

namespace {
using Completion = CDVAddressBookHelper::Completion;

// The answer may come on any thread; it is handed to the main thread and waited for, so the
// completion always runs there.
void onMainThread(const std::function<void()>& block) {
  // Runs directly when already on the main thread, where dispatch_sync to the main queue would
  // deadlock.
  if (NSThread::isMainThread()) return block();
  dispatch_sync(dispatch_get_main_queue(), block);
}
}  // namespace

void CDVAddressBookHelper::createAddressBook(Completion completion) {
  std::string failure;
  ABAddressBookRef book = ABAddressBook::createWithOptions(failure);
  if (book == nullptr) {
    std::fprintf(stderr, "Contacts: cannot open the address book: %s\n", failure.c_str());
    // Capturing by reference is sound because onMainThread returns only after the block has run.
    onMainThread([&completion] {
      completion(nullptr,
                 CDVAddressBookAccessError::initWithCode(CDVAddressBookAccessError::kUnknownError));
    });
    return;
  }
  // The completion is moved into the handler, which may run after this function has returned.
  book->requestAccessWithCompletion(
      [book, completion = std::move(completion)](bool granted, std::optional<std::string> error) {
        onMainThread([&] {
          // An error outranks the granted flag, so no book is handed over with one.
          if (error) {
            completion(nullptr, CDVAddressBookAccessError::initWithCode(
                                    CDVAddressBookAccessError::kUnknownError));
          } else if (granted) {
            // Success also carries code 0, so callers must test the book, not the code.
            completion(book, CDVAddressBookAccessError::initWithCode(
                                 CDVAddressBookAccessError::kUnknownError));
          } else {
            completion(nullptr, CDVAddressBookAccessError::initWithCode(
                                    CDVAddressBookAccessError::kPermissionDenied));
          }
        });
      });
}
