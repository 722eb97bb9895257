/*
 * Checks the two translations NXContactFields makes between the contact names a page uses and the
 * address book: wanted field names into a set of fields to return, and type words into labels and
 * back. Each test walks a table of inputs and expected JSON. An empty optional is turned into JSON
 * null before comparing, so null in a table means no result.
 */
#include "plugins/core/contacts/NXContactFields.h"

#include <gtest/gtest.h>

namespace {
using Json = nlohmann::ordered_json;
using Fields = NXContactFields;

// A field with parts maps to the list of parts wanted, a plain field to null. Naming "name" and
// then "name.formatted" appends without removing duplicates, so "formatted" appears twice. "*"
// brings the defaults only when it stands alone; next to "note" it adds nothing.
TEST(NXContactFieldsTest, WantedNamesBecomeFieldSets) {
  const Json entries = Json::array({"type", "value", "pref"});
  struct Case {
    Json wanted;
    Json expected;  // null: none
  } cases[] = {
      {Json::array({"name.givenName", "phoneNumbers"}),
       Json{{"name", Json::array({"givenName"})}, {"phoneNumbers", entries}}},
      // An invalid sub-field is dropped (and logged); the field gets no list from it.
      {Json::array({"name.shoeSize", "nickname"}), Json{{"nickname", nullptr}}},
      {Json::array({"name", "name.formatted"}),
       Json{{"name", Json::array({"givenName", "familyName", "middleName", "honorificPrefix",
                                  "honorificSuffix", "formatted", "formatted"})}}},
      {Json::array({"addresses.locality.extra", "displayName", "birthday"}),
       Json{{"addresses", Json::array({"locality"})},
            {"displayName", nullptr},
            {"birthday", nullptr}}},
      {Json::array({"note.x", "categories", 42, true, Json::object()}),
       Json{{"note", nullptr}, {"categories", nullptr}}},
      {Json::array({"*"}), Fields::defaultFields()},
      {Json::array({"*", "note"}), Json{{"note", nullptr}}},
      {Json::array({"shoeSize", "x.y"}), nullptr},
      {Json::array(), nullptr},
      {"name", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto set = Fields::calcReturnFields(c.wanted);
    // ordered_json compares members in order, so the fields must also come out in the order in
    // which they were asked for.
    EXPECT_EQ(set.value_or(Json()), c.expected) << c.wanted;
  }
  EXPECT_EQ(Fields::defaultFields()["nickname"], nullptr);
  EXPECT_EQ(Fields::defaultFields().size(), 12u);
}

// The conversion ignores case and is not symmetric. Both fax labels become "fax", but "fax"
// becomes the other label, as do unknown and empty words. Input that is not a string, or a missing
// label, gives no result at all.
TEST(NXContactFieldsTest, TypeWordsAndLabelsConvertBothWays) {
  const std::pair<Json, Json> toLabel[] = {
      {"Mobile", kABPersonPhoneMobileLabel},
      {"WORK", kABWorkLabel},
      {"home", kABHomeLabel},
      {"other", kABOtherLabel},
      {"pager", kABPersonPhonePagerLabel},
      {"aim", kABPersonInstantMessageServiceAIM},
      {"icq", kABPersonInstantMessageServiceICQ},
      {"msn", kABPersonInstantMessageServiceMSN},
      {"Yahoo", kABPersonInstantMessageServiceYahoo},
      {"profile", kABPersonHomePageLabel},
      {"fax", kABOtherLabel},
      {"", kABOtherLabel},
      {nullptr, nullptr},
      {7, nullptr},
  };
  for (const auto& [word, label] : toLabel) {
    const auto converted = Fields::convertContactTypeToPropertyLabel(word);
    EXPECT_EQ(converted ? Json(*converted) : Json(), label) << word;
  }
  const std::pair<std::optional<std::string>, Json> toWord[] = {
      {kABPersonPhoneMobileLabel, "mobile"},
      {kABPersonPhoneHomeFAXLabel, "fax"},
      {kABPersonPhoneWorkFAXLabel, "fax"},
      {kABPersonPhonePagerLabel, "pager"},
      {kABHomeLabel, "home"},
      {kABWorkLabel, "work"},
      {kABOtherLabel, "other"},
      {kABPersonInstantMessageServiceJabber, "other"},
      {kABPersonInstantMessageServiceAIM, "aim"},
      {kABPersonHomePageLabel, "profile"},
      {std::string("Custom label"), "other"},
      {std::nullopt, nullptr},
  };
  for (const auto& [label, word] : toWord) {
    const auto converted = Fields::convertPropertyLabelToContactType(label);
    EXPECT_EQ(converted ? Json(*converted) : Json(), word) << label.value_or("(none)");
  }
  for (const char* valid :
       {"work", "HOME", "other", "mobile", "pager", "aim", "icq", "msn", "yahoo"}) {
    EXPECT_TRUE(Fields::isValidW3ContactType(valid)) << valid;
  }
  // Being convertible does not make a word valid: "profile" has a label of its own in the table
  // above and is still refused here.
  for (const char* invalid : {"fax", "profile", "", "jabber"}) {
    EXPECT_FALSE(Fields::isValidW3ContactType(invalid)) << invalid;
  }
}
}  // namespace
