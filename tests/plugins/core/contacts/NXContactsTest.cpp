/*
 * Runs the contact actions search, save, remove and getAddressBook through the plugin and checks
 * their answers. SetUp stores four people in a fixed order, and the tests rely on that order when
 * they pick a contact by its index. A status of 1 is success and 2 is failure, where search wraps
 * its error code in an object while the other actions answer the bare number. Access depends on
 * DevicePermissions, which is shared state that a test changes before it makes its calls.
 */
#include "plugins/core/contacts/NXContacts.h"

#include "platform/foundation/TextFolding.h"
#include "tests/plugins/core/contacts/ContactsFixture.h"

namespace {
using Json = nlohmann::ordered_json;
using Status = DevicePermissions::Status;

// The extra fields come in by value, so the name is added to a copy and the caller's object stays
// as it was.
Json person(const std::string& given, const std::string& family, Json extra = Json::object()) {
  extra["name"] = Json{{"givenName", given}, {"familyName", family}};
  return extra;
}

std::vector<std::string> displayNames(const Json& contacts) {
  std::vector<std::string> names;
  // A contact without the key shows up as "?" in the comparison instead of throwing in the middle
  // of a test.
  for (const Json& contact : contacts) names.push_back(contact.value("displayName", "?"));
  return names;
}

class NXContactsTest : public ContactsFixture {
 protected:
  // The order matters to the tests below: index 0 is Johnny, who has phones, an email and a note,
  // and index 2 is Anna, who has the nickname. The accent in José and the contact with a nickname
  // alone are there for the matching and display name checks.
  void SetUp() override {
    ContactsFixture::SetUp();
    seed(Json::array(
        {person("Johnny", "Appleseed",
                {{"phoneNumbers", Json::array({Json{{"type", "mobile"}, {"value", "555-0101"}},
                                               Json{{"type", "home"}, {"value", "555-0102"}}})},
                 {"emails", Json::array({Json{{"type", "work"}, {"value", "john@example.com"}}})},
                 {"note", "met at the fair"}}),
         person("José", "Ortega"), person("Anna", "Jones", {{"nickname", "Annie"}}),
         Json{{"nickname", "Solo"}}}));
  }
};

TEST_F(NXContactsTest, SearchWithoutOptionsAnswersEveryContactWithTheDefaultFields) {
  const Json all = search(nullptr, nullptr);
  ASSERT_EQ(all.size(), 4u);
  // The answer keeps the order in which the people were saved, and a contact with only a nickname
  // is displayed by it.
  EXPECT_EQ(displayNames(all),
            (std::vector<std::string>{"Johnny Appleseed", "José Ortega", "Anna Jones", "Solo"}));
  const Json& first = all[0];
  for (const char* key : {"id", "displayName", "nickname", "name", "phoneNumbers", "emails", "urls",
                          "addresses", "ims", "organizations", "note", "photos"}) {
    // The key has to be present even when the contact has nothing for it, so callers can read
    // every default field without testing for it first.
    EXPECT_TRUE(first.contains(key)) << key;
  }
  EXPECT_FALSE(first.contains("birthday"));  // the record has none
  EXPECT_EQ(first["phoneNumbers"][0],
            (Json{{"id", 0}, {"type", "mobile"}, {"value", "555-0101"}, {"pref", false}}));
  // A search answers missing lists as [], except addresses, which stay null.
  EXPECT_EQ(all[1]["phoneNumbers"], Json::array());
  EXPECT_EQ(all[1]["urls"], Json::array());
  EXPECT_TRUE(all[1]["addresses"].is_null());
  // With multiple set to false the search stops at one contact although all four qualify.
  EXPECT_EQ(search(nullptr, Json{{"multiple", false}}).size(), 1u);
  // A null field list, ["*"] and an empty list all ask for the same default fields.
  EXPECT_EQ(search(Json::array({"*"}), nullptr), all);
  EXPECT_EQ(search(Json::array(), nullptr), all);
}

// A pattern has to cover the whole value: "ohn" finds nobody while "*ohn*" finds Johnny. "*"
// stands for any run of characters and "?" for a single one, so "jos?" fits José. Case and accents
// are ignored, which is why "JOSE" finds him too. Phone numbers are matched by label as well as by
// value, as "mobile" shows.
TEST_F(NXContactsTest, FiltersMatchAsTheTableSays) {
  struct Case {
    const char* field;
    Json value;
    std::vector<std::string> names;
  };
  // For displayName the text compared is not the one answered. Anna is compared as "JonesAnna", so
  // "jo*" finds her, while Johnny is "AppleseedJohnny" and is not found, although his answered
  // name begins with "Jo".
  const Case cases[] = {
      // The display name is the last name then the first, no space.
      {"displayName", "jo*", {"Anna Jones"}},
      {"displayName", "appleseed*", {"Johnny Appleseed"}},
      {"name", "JOHNNY", {"Johnny Appleseed"}},
      {"name", "ohn", {}},
      {"name", "*ohn*", {"Johnny Appleseed"}},
      {"name", "jos?", {"José Ortega"}},
      {"name", "JOSE", {"José Ortega"}},
      {"nickname", "ann*", {"Anna Jones"}},
      {"phoneNumbers", "555-0102", {"Johnny Appleseed"}},
      {"phoneNumbers", "mobile", {"Johnny Appleseed"}},
      {"emails", "*@example.com", {"Johnny Appleseed"}},
      {"note", "*fair", {"Johnny Appleseed"}},
      // A field outside the tables gives no search fields: every contact is taken.
      {"shoeSize", "x", {"Johnny Appleseed", "José Ortega", "Anna Jones", "Solo"}},
  };
  for (const Case& c : cases) {
    // Only displayName is requested, yet filters on notes, phones and emails still work, so the
    // field searched need not be among the fields returned.
    EXPECT_EQ(displayNames(search(Json::array({"displayName"}), filter(c.field, c.value))), c.names)
        << c.field << " " << c.value;
  }
}

TEST_F(NXContactsTest, IdsFilterOrMatchWhateverTheFields) {
  const Json all = search(Json::array({"displayName"}), nullptr);
  const long annaId = all[2]["id"];
  // The field name is accepted in upper case, and the id may be given as a number.
  EXPECT_EQ(displayNames(search(Json::array({"displayName"}), filter("ID", annaId))),
            std::vector<std::string>{"Anna Jones"});
  // An id that names no record gives an empty list and not an error.
  EXPECT_EQ(search(nullptr, filter("id", 999)), Json::array());
  // A numeric search value equal to a record id matches that record in any field.
  EXPECT_EQ(
      displayNames(search(Json::array({"displayName"}), filter("note", std::to_string(annaId)))),
      std::vector<std::string>{"Anna Jones"});
  // The first usable entry decides: a number value is skipped, the next entry searches.
  const Json options{
      {"filter", Json::array({Json{{"field", "displayName"}, {"value", 5}},
                              Json{{"field", "phoneNumbers"}, {"value", "*0101"}}})}};
  // The number 5 is no usable search text, so the phone entry decides, and "*0101" fits Johnny's
  // 555-0101.
  EXPECT_EQ(displayNames(search(Json::array({"displayName"}), options)),
            std::vector<std::string>{"Johnny Appleseed"});
}

// The value holds no "b", so the pattern can never match. A matcher that retried every way of
// sharing 10000 letters among the stars before giving up would practically never finish.
TEST_F(NXContactsTest, AHostilePatternOnALongValueEndsWithoutBacktracking) {
  const std::string longName(10000, 'a');
  ok("save", Json::array({person(longName, "X")}));
  const Json found = search(Json::array({"displayName"}), filter("name", "*a*a*a*a*a*a*b"));
  EXPECT_EQ(found, Json::array());
  // With a "b" at the end the same pattern does match, so the empty result above comes from the
  // missing letter and not from a pattern that matches nothing.
  EXPECT_TRUE(TextFolding::like(longName + "b", "*a*a*a*a*a*a*b"));
}

TEST_F(NXContactsTest, SaveAddsOrUpdatesAndTheStorePersists) {
  const Json saved = ok("save", Json::array({person("Zoe", "Zed", {{"emails", Json::array()}})}));
  ASSERT_TRUE(saved["id"].is_number_integer());
  EXPECT_EQ(saved["displayName"], "Zoe Zed");
  // A save answers missing lists as null.
  EXPECT_TRUE(saved["phoneNumbers"].is_null());
  EXPECT_TRUE(saved["addresses"].is_null());
  // Only the note is sent. The name saved earlier must survive, which the display name check below
  // confirms.
  const Json updated = ok("save", Json::array({Json{{"id", saved["id"]}, {"note", "edited"}}}));
  EXPECT_EQ(updated["id"], saved["id"]);
  EXPECT_EQ(updated["note"], "edited");
  EXPECT_EQ(updated["displayName"], "Zoe Zed");
  // An id that names no record creates a contact.
  const Json other = ok("save", Json::array({Json{{"id", 4242}, {"nickname", "New"}}}));
  // The unknown id is not adopted: the new contact gets a number of its own.
  EXPECT_NE(other["id"], 4242);
  // Four seeded people, Zoe and the contact named "New" make six. The update of Zoe added none.
  EXPECT_EQ(search(nullptr, nullptr).size(), 6u);
  // Another application on the same device sees the same book.
  TestApp second{Json{{"Contacts", "NXContacts"}}};
  second.call("Contacts.search",
              Json::array({"s", Json::array({"note"}), filter("id", saved["id"])}));
  EXPECT_EQ(second.results("s")[0]["message"][0]["note"], "edited");
  // An argument that is not a dictionary fails with code 4.
  EXPECT_EQ(call("save", Json::array({"not a contact"})),
            (Json{{"status", 2}, {"message", 4}, {"keepCallback", false}}));
}

// Code 1 means that no usable id was given, as with -1, null or the text "-1". Code 0 in a failure
// means that no such record was found. A success also carries 0, so only the status tells the two
// apart.
TEST_F(NXContactsTest, RemoveAnswersItsCodes) {
  const long id = search(nullptr, nullptr)[0]["id"];
  struct Case {
    Json argument;
    int status;
    long message;
  };
  const Case cases[] = {{-1, 2, 1},     {nullptr, 2, 1}, {"-1", 2, 1}, {9999, 2, 0},
                        {"nope", 2, 0}, {id, 1, 0},      {id, 2, 0}};
  // The rows run in order on one store. The same id succeeds once and then fails with 0, because
  // the record is already gone.
  for (const Case& c : cases) {
    const Json result = call("remove", Json::array({c.argument}));
    EXPECT_EQ(result["status"], c.status) << c.argument;
    EXPECT_EQ(result["message"], c.message) << c.argument;
  }
  // Leaving the argument out counts the same as passing null.
  EXPECT_EQ(call("remove", Json::array())["message"], 1);
  // One of the four seeded contacts was removed, and the refused calls took none.
  EXPECT_EQ(search(nullptr, nullptr).size(), 3u);
}

TEST_F(NXContactsTest, DeniedAccessAnswersTwentyOnEveryAction) {
  DevicePermissions::current().setStatus("contacts", Status::denied);
  const Json failure = call("search", Json::array({nullptr, nullptr}));
  EXPECT_EQ(failure["status"], 2);
  // Search is the action that wraps the code in an object together with a text. The loop below
  // expects the bare number 20.
  EXPECT_EQ(failure["message"]["code"], 20);
  EXPECT_TRUE(failure["message"]["message"].is_string());
  for (const char* action : {"save", "remove", "getAddressBook"}) {
    const Json result = call(action, Json::array({Json{{"nickname", "x"}}}));
    EXPECT_EQ(result["status"], 2) << action;
    EXPECT_EQ(result["message"], 20) << action;
  }
  EXPECT_EQ(NXContacts::authorizationStatus(), "denied");
  // The restricted state is also reported as "denied", so callers see one word for both.
  DevicePermissions::current().setStatus("contacts", Status::restricted);
  EXPECT_EQ(NXContacts::authorizationStatus(), "denied");
}

TEST_F(NXContactsTest, ThePromptDecidesAnUndeterminedState) {
  EXPECT_EQ(NXContacts::authorizationStatus(), "notDetermined");
  // Sets in advance what the user will answer. The prompt is raised by the first action that needs
  // access, not by this line.
  DevicePermissions::current().setPromptAnswer("contacts", false);
  EXPECT_EQ(call("getAddressBook", Json::array())["message"], 20);
  EXPECT_EQ(NXContacts::authorizationStatus(), "denied");
  // Clears the refusal and the prepared answer together. The next prompt is then granted, so the
  // same call succeeds and the state becomes "authorized".
  DevicePermissions::resetForTesting();
  EXPECT_EQ(call("getAddressBook", Json::array()),
            (Json{{"status", 1}, {"message", 0}, {"keepCallback", false}}));
  EXPECT_EQ(NXContacts::authorizationStatus(), "authorized");
}

TEST_F(NXContactsTest, WithoutASandboxTheBookFailsWithCodeZero) {
  // The people were seeded in SetUp while the home directory was still valid, so only the two
  // calls below meet the changed one.
  NSSetHomeDirectory("");
  // The failure code is 0 in both forms: a bare number from getAddressBook and inside an object
  // from search.
  EXPECT_EQ(call("getAddressBook", Json::array())["message"], 0);
  EXPECT_EQ(call("search", Json::array())["message"]["code"], 0);
}

}  // namespace
