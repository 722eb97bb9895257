/*
 * Serves a page's contact calls: search, save and delete on an address book opened for that call,
 * plus a query of the access state. Each action copies what it needs from the method, opens a book
 * through the helper and goes on in a completion, which reports a failed open or does the work on
 * the book. The functions at the top turn loosely typed page values into record ids and a filter.
 * No state is kept between calls; the completions hold the plugin by a strong reference.
 */
#include "plugins/core/contacts/NXContacts.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>

#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NumberCast.h"
#include "plugins/core/contacts/CDVAddressBookHelper.h"
#include "plugins/core/contacts/NXContact.h"
#include "plugins/core/contacts/NXContactFields.h"

OBJC_IMPLEMENT(NXContacts) {
  builder.action<&NXContacts::search>("search:")
      .action<&NXContacts::save>("save:")
      .action<&NXContacts::remove>("remove:")
      .action<&NXContacts::getAddressBook>("getAddressBook:")
      .classMethod<&NXContacts::authorizationStatus>("authorizationStatus");
}

using Json = nlohmann::ordered_json;

namespace {
constexpr long kInvalidArgument = 1;
constexpr long kIOError = 4;

std::string callbackIdOf(const Ref<NXMethod>& method) {
  return NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
}

// A number, or a text's leading integer (intValue); nullopt for any other value.
std::optional<long> integerOf(const Json& value) {
  if (value.is_number()) return nx_numberAs<long>(value);
  if (!value.is_string()) return std::nullopt;
  // strtol reports overflow through errno and does not reset it, so it is cleared first. An
  // overflowing text gives 0, "12abc" gives 12 and "abc" gives 0.
  errno = 0;
  const long number = std::strtol(value.get<std::string>().c_str(), nullptr, 10);
  return errno == 0 ? number : 0;
}

// A record id fits 32 bits; any other number names no record.
std::optional<ABRecordID> recordIdOf(const Json& value) {
  const auto number = integerOf(value);
  // The range is tested before the cast: cut to 32 bits, 4294967297 would become 1 and name some
  // other record.
  if (!number || *number < std::numeric_limits<ABRecordID>::min() ||
      *number > std::numeric_limits<ABRecordID>::max()) {
    return std::nullopt;
  }
  return static_cast<ABRecordID>(*number);
}

// byId with an empty recordId is a lookup that finds nobody. With byId false, an empty
// searchFields means there is no filter, so every person is taken.
struct Filter {
  std::optional<ABRecordID> recordId;
  bool byId = false;
  std::optional<Json> searchFields;
  std::string value;
};

// The first usable filter entry decides: an "id" lookup, or a field and a text value.
Filter readFilter(const Json& options) {
  Filter filter;
  if (!options.is_object() || !options.contains("filter") || !options["filter"].is_array()) {
    return filter;
  }
  for (const Json& entry : options["filter"]) {
    if (!entry.is_object()) continue;
    const Json field = entry.value("field", Json());
    const Json value = entry.value("value", Json());
    if (field.is_string() && ASCIIText::equalsIgnoringCase(field.get<std::string>(), "id")) {
      filter.byId = true;
      filter.recordId = recordIdOf(value);
      // A number or text was already judged by recordIdOf, so an id out of range stays empty. A
      // value of another kind, such as null, is looked up as record 0.
      if (!filter.recordId && !value.is_number() && !value.is_string()) filter.recordId = 0;
      return filter;
    }
    if (field.is_string() && value.is_string()) {
      filter.searchFields = NXContactFields::calcReturnFields(Json::array({field}));
      filter.value = value.get<std::string>();
      return filter;
    }
  }
  return filter;
}

// Answers true unless the page gives the number 0 or the boolean false; a text such as "false" is
// not read as a flag.
bool multipleOf(const Json& options) {
  if (!options.is_object()) return true;
  auto multiple = options.find("multiple");
  if (multiple == options.end() || !(multiple->is_number() || multiple->is_boolean())) return true;
  return nx_numberAs<double>(*multiple) != 0;
}
}  // namespace

std::string NXContacts::authorizationStatus() {
  switch (ABAddressBook::getAuthorizationStatus()) {
    case kABAuthorizationStatusAuthorized:
      return g_mvr_string_authorized;
    case kABAuthorizationStatusDenied:
    case kABAuthorizationStatusRestricted:
      return g_mvr_string_denied;
    default:
      return g_mvr_string_notDetermined;
  }
}

Ref<CDVAddressBookHelper> NXContacts::helper() {
  return std::static_pointer_cast<CDVAddressBookHelper>(
      class_createInstance(CDVAddressBookHelper::class_()));
}

void NXContacts::inBackground(CDVAddressBookHelper::Completion completion) {
  // The helper is created inside the block, so the book is opened on the queue's thread and not on
  // the caller's.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [completion = std::move(completion)] { helper()->createAddressBook(completion); });
}

long NXContacts::codeOf(const Ref<CDVAddressBookAccessError>& error) {
  return error != nullptr ? error->errorCode() : CDVAddressBookAccessError::kUnknownError;
}

void NXContacts::answerCode(const std::string& callbackId, long code) const {
  sendResult(callbackId,
             MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus::ERROR, code));
}

void NXContacts::search(Ref<NXMethod> method) {
  if (method == nullptr) return;
  auto strong = std::static_pointer_cast<NXContacts>(self());
  // The block runs on a queue and may outlast this call. Its captures are therefore copies of the
  // arguments, and strong keeps the plugin alive until the answer is sent.
  inBackground([strong, callbackId = callbackIdOf(method), wanted = method->getArgumentAtIndex(1),
                options = method->getArgumentAtIndex(2)](ABAddressBookRef book,
                                                         Ref<CDVAddressBookAccessError> error) {
    if (book != nullptr) return strong->searchInBook(*book, wanted, options, callbackId);
    const long code = codeOf(error);
    strong->sendResult(callbackId,
                       MVRPluginResult::resultWithStatus_messageToErrorObject_withMessage(
                           MVRCommandStatus::ERROR, code, strong->errorMsgWithCode(code)));
  });
}

// Reads the filter once, then passes records through take. An id filter looks up a single record
// and skips text matching; otherwise the book is walked. Finding nobody is still an OK answer,
// with an empty list.
void NXContacts::searchInBook(ABAddressBook& book, const Json& wanted, const Json& options,
                              const std::string& callbackId) {
  const Filter filter = readFilter(options);
  const bool multiple = multipleOf(options);
  std::optional<Json> outputFields;
  if (wanted.is_array() && !wanted.empty())
    outputFields = NXContactFields::calcReturnFields(wanted);
  const Json& fields = outputFields ? *outputFields : NXContactFields::defaultFields();
  const bool matching = !filter.byId && filter.searchFields.has_value();
  const NXContact::Search search =
      NXContact::prepareSearch(filter.value, matching ? *filter.searchFields : Json());
  const auto context = appContext();
  Json answer = Json::array();
  // The result tells the walk whether to go on: a contact that does not match answers true, a
  // match answers multiple. With multiple false the first match is thus the last one taken.
  auto take = [&](const ABRecordRef& record) {
    NXContact contact(record);
    if (matching && !contact.foundValue(search)) return true;
    answer.push_back(contact.toDictionary_allowNull_withAppContext(fields, false, context));
    return multiple;
  };
  if (filter.byId) {
    const ABRecordRef record =
        filter.recordId ? book.getPersonWithRecordID(*filter.recordId) : nullptr;
    if (record != nullptr) take(record);
  } else {
    book.forEachPerson(take);
  }
  sendResult(callbackId, MVRPluginResult::resultWithStatus_messageAsArray(MVRCommandStatus::OK,
                                                                          std::move(answer)));
}

void NXContacts::save(Ref<NXMethod> method) {
  if (method == nullptr) return;
  auto strong = std::static_pointer_cast<NXContacts>(self());
  inBackground([strong, callbackId = callbackIdOf(method), contact = method->getArgumentAtIndex(1)](
                   ABAddressBookRef book, Ref<CDVAddressBookAccessError> error) {
    if (book == nullptr) return strong->answerCode(callbackId, codeOf(error));
    strong->saveInBook(*book, contact, callbackId);
  });
}

void NXContacts::saveInBook(ABAddressBook& book, const Json& contact,
                            const std::string& callbackId) {
  ABRecordRef record;
  // An id that names a stored record makes this an update; a missing, unusable or unknown id leads
  // to a new record.
  if (contact.is_object() && contact.contains("id")) {
    if (auto recordId = recordIdOf(contact["id"])) record = book.getPersonWithRecordID(*recordId);
  }
  const bool update = record != nullptr;
  NXContact person = update ? NXContact(record) : NXContact();
  std::string error;
  // The order counts: the record is filled, a new one is then added to the book, and the book is
  // saved last. A failing step skips those after it, so a contact that could not be filled is
  // neither added nor saved.
  const bool saved = person.setFromContactDict_asUpdate(contact, update, *this) &&
                     (update || book.addRecord(person.record())) && book.save(error);
  if (!saved) {
    // error is handed to save alone, so it is still empty when filling or adding failed.
    if (!error.empty()) std::fprintf(stderr, "Contacts: cannot save: %s\n", error.c_str());
    return answerCode(callbackId, kIOError);
  }
  // Photos are written to the calling application's documents: the host's "no context"
  // names the running application, which is this one.
  Json answer = person.toDictionary_allowNull_withAppContext(NXContactFields::defaultFields(), true,
                                                             appContext());
  sendResult(callbackId, MVRPluginResult::resultWithStatus_messageAsDictionary(MVRCommandStatus::OK,
                                                                               std::move(answer)));
}

void NXContacts::remove(Ref<NXMethod> method) {
  if (method == nullptr) return;
  auto strong = std::static_pointer_cast<NXContacts>(self());
  const std::string callbackId = callbackIdOf(method);
  Json recordId = method->getArgumentAtIndex(1);
  helper()->createAddressBook([strong, callbackId, recordId = std::move(recordId)](
                                  ABAddressBookRef book, Ref<CDVAddressBookAccessError> error) {
    if (book == nullptr) return strong->answerCode(callbackId, codeOf(error));
    strong->removeFromBook(*book, recordId, callbackId);
  });
}

void NXContacts::removeFromBook(ABAddressBook& book, const Json& recordId,
                                const std::string& callbackId) {
  const auto number = integerOf(recordId);
  // Null and -1 count as no id and get a code of their own. A text without digits reads as 0 and
  // goes on to the lookup; a boolean gives no id and is answered like an unknown record.
  if (recordId.is_null() || (number && *number == -1)) {
    return answerCode(callbackId, kInvalidArgument);
  }
  const auto id = recordIdOf(recordId);
  const ABRecordRef record = id ? book.getPersonWithRecordID(*id) : nullptr;
  if (record == nullptr) return answerCode(callbackId, CDVAddressBookAccessError::kUnknownError);
  std::string error;
  if (!book.removeRecord(record) || !book.save(error)) {
    std::fprintf(stderr, "Contacts: cannot remove: %s\n", error.c_str());
    return answerCode(callbackId, kIOError);
  }
  sendResult(callbackId, MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus::OK, 0));
}

void NXContacts::getAddressBook(Ref<NXMethod> method) {
  if (method == nullptr) return;
  auto strong = std::static_pointer_cast<NXContacts>(self());
  const std::string callbackId = callbackIdOf(method);
  helper()->createAddressBook([strong, callbackId](ABAddressBookRef book,
                                                   Ref<CDVAddressBookAccessError> error) {
    // Without an error object codeOf gives kUnknownError, which is 0, so a code of 0 does not
    // prove success by itself: the book has to be there as well. A failed open without details is
    // sent as ERROR with 0.
    const long code = codeOf(error);
    const auto status =
        book != nullptr && code == 0 ? MVRCommandStatus::OK : MVRCommandStatus::ERROR;
    strong->sendResult(callbackId, MVRPluginResult::resultWithStatus_messageAsInt(status, code));
  });
}
