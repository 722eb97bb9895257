// The address book's identifiers and constants: person properties, their kinds, the labels
// of multi-value entries and the component keys of address and instant-message entries.
// Property numbers and label texts are this stand-in's own; callers use the names.
#pragma once

#include <cstdint>

using ABRecordID = std::int32_t;
using ABPropertyID = std::int32_t;
using ABMultiValueIdentifier = std::int32_t;
using ABRecordType = std::uint32_t;

// A record keeps this id until `markSaved` or `loadStored` gives it another.
inline constexpr ABRecordID kABRecordInvalidID = -1;
inline constexpr ABMultiValueIdentifier kABMultiValueInvalidIdentifier = -1;
inline constexpr ABRecordType kABPersonType = 0;

// `ABRecord::setValue` compares a multi-value's kind with the property's, so a list of texts (257)
// is refused for addresses (261). A property number outside 0 to 15 has the invalid kind and takes
// no value.
enum ABPropertyType : std::uint32_t {
  kABInvalidPropertyType = 0,
  kABStringPropertyType = 1,
  kABDateTimePropertyType = 4,
  kABMultiStringPropertyType = 257,
  kABMultiDictionaryPropertyType = 261,
};

// A zero-initialized status reads as not determined, not as authorized.
enum ABAuthorizationStatus : long {
  kABAuthorizationStatusNotDetermined = 0,
  kABAuthorizationStatusRestricted = 1,
  kABAuthorizationStatusDenied = 2,
  kABAuthorizationStatusAuthorized = 3,
};

// Texts.
inline constexpr ABPropertyID kABPersonFirstNameProperty = 0;
// Text properties run from 0 to 9 without gaps because `ABRecord` uses the number as an index into
// an array of ten texts.
inline constexpr ABPropertyID kABPersonLastNameProperty = 1;
inline constexpr ABPropertyID kABPersonMiddleNameProperty = 2;
// The numbers do not give the order of display: `ABRecord::compositeName` puts the prefix (3)
// before the first name (0).
inline constexpr ABPropertyID kABPersonPrefixProperty = 3;
inline constexpr ABPropertyID kABPersonSuffixProperty = 4;
inline constexpr ABPropertyID kABPersonNicknameProperty = 5;
inline constexpr ABPropertyID kABPersonOrganizationProperty = 6;
inline constexpr ABPropertyID kABPersonJobTitleProperty = 7;
inline constexpr ABPropertyID kABPersonDepartmentProperty = 8;
// The upper bound of the text range in `ABRecord`; a text property numbered above it would not be
// treated as text.
inline constexpr ABPropertyID kABPersonNoteProperty = 9;
// A date: seconds since 1970.
inline constexpr ABPropertyID kABPersonBirthdayProperty = 10;
// Multi-values of texts.
inline constexpr ABPropertyID kABPersonPhoneProperty = 11;
// Multi-value numbers are also the keys of the stored JSON, so renumbering one would make saved
// values load under another property or get lost.
inline constexpr ABPropertyID kABPersonEmailProperty = 12;
inline constexpr ABPropertyID kABPersonURLProperty = 13;
// Multi-values of dictionaries (component key -> text).
inline constexpr ABPropertyID kABPersonAddressProperty = 14;
// `ABRecord::typeOfProperty` names the two dictionary properties one by one; another one has to be
// added there, or it is taken for a list of texts.
inline constexpr ABPropertyID kABPersonInstantMessageProperty = 15;
// One past the last property. It ends the parsing loop in `ABRecord` and sizes its multi-value
// array: 16 - 11 = 5 slots.
inline constexpr ABPropertyID kABPersonPropertyCount = 16;

inline constexpr const char* kABPersonAddressStreetKey = "Street";
inline constexpr const char* kABPersonAddressCityKey = "City";
inline constexpr const char* kABPersonAddressStateKey = "State";
inline constexpr const char* kABPersonAddressZIPKey = "ZIP";
inline constexpr const char* kABPersonAddressCountryKey = "Country";
inline constexpr const char* kABPersonInstantMessageUsernameKey = "username";
inline constexpr const char* kABPersonInstantMessageServiceKey = "service";

inline constexpr const char* kABWorkLabel = "_Work_";
inline constexpr const char* kABHomeLabel = "_Home_";
inline constexpr const char* kABOtherLabel = "_Other_";
inline constexpr const char* kABPersonPhoneMobileLabel = "_Mobile_";
inline constexpr const char* kABPersonPhoneHomeFAXLabel = "_HomeFAX_";
inline constexpr const char* kABPersonPhoneWorkFAXLabel = "_WorkFAX_";
inline constexpr const char* kABPersonPhonePagerLabel = "_Pager_";
inline constexpr const char* kABPersonHomePageLabel = "_HomePage_";
inline constexpr const char* kABPersonInstantMessageServiceAIM = "AIM";
inline constexpr const char* kABPersonInstantMessageServiceICQ = "ICQ";
inline constexpr const char* kABPersonInstantMessageServiceJabber = "Jabber";
inline constexpr const char* kABPersonInstantMessageServiceMSN = "MSN";
inline constexpr const char* kABPersonInstantMessageServiceYahoo = "Yahoo";
