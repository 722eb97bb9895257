#pragma once

#include <string>

#include "host/NXPlugin.h"
#include "platform/contacts/ABAddressBook.h"
#include "plugins/core/contacts/CDVAddressBookHelper.h"

// The device's contacts as W3C-style contact objects. Every action gets its own address book
// through CDVAddressBookHelper (which asks the user for access) and answers its callback id
// exactly once, on the main thread:
//   search:         [callbackId, wantedFields, options {"filter": [{"field", "value"}],
//                    "multiple"}] -> array of contacts; failure: {"code", "message"}
//   save:           [callbackId, contact] -> the saved contact; failure: a bare code
//   remove:         [callbackId, recordId] -> 0; failure: a bare code
//   getAddressBook: [callbackId] -> 0; failure: a bare code
// Codes: 0 address book error or no such record (remove), 1 no id (remove), 4 the write
// failed, 20 access denied. search: and save: open the book on a global queue; remove: and
// getAddressBook: on the calling thread. Search values are matched in memory, never in SQL.
class NXContacts : public NXPlugin {
  OBJC_CLASS(NXContacts, NXPlugin);

  void search(Ref<NXMethod> method);
  void save(Ref<NXMethod> method);
  void remove(Ref<NXMethod> method);
  void getAddressBook(Ref<NXMethod> method);

  // The navigator's permission query: "authorized", "denied" (also for restricted) or
  // "notDetermined".
  static std::string authorizationStatus();

 private:
  void searchInBook(ABAddressBook& book, const Json& wanted, const Json& options,
                    const std::string& callbackId);
  void saveInBook(ABAddressBook& book, const Json& contact, const std::string& callbackId);
  void removeFromBook(ABAddressBook& book, const Json& recordId, const std::string& callbackId);
  void answerCode(const std::string& callbackId, long code) const;
  static Ref<CDVAddressBookHelper> helper();
  // Opens the book on a global queue; the completion runs on the main thread.
  static void inBackground(CDVAddressBookHelper::Completion completion);
  static long codeOf(const Ref<CDVAddressBookAccessError>& error);
};
