/*
 * Saves changes onto one stored contact and compares the contact in the save's answer with
 * expected values. Each test begins with a stored person whose answer is kept in saved_, and
 * update() puts that record's id on the changes so the save edits it rather than adding another.
 * Two of the table tests call SetUp() again for each case, so no case sees an earlier edit. The
 * photo test instead runs its cases on one record, where their order matters. The last test builds
 * its own application because it needs a different setting.
 */
#include "plugins/core/contacts/NXContactUpdate.h"

#include "platform/foundation/Base64.h"
#include "tests/plugins/core/contacts/ContactsFixture.h"
#include "tests/support/ImageFixtures.h"

namespace fs = std::filesystem;

namespace {
using Json = nlohmann::ordered_json;

// The same encoded 4 by 2 picture serves as an inline data URL and as the contents of files on
// disk, so both routes into a contact start from a real image.
std::string png() {
  const ImageBytes bytes = fixtures::encoded(fixtures::halves(4, 2), ".png");
  return std::string(bytes.begin(), bytes.end());
}

// One stored person with four phone numbers (entry ids 0 to 3), a home address, an
// organization and a photo.
class NXContactUpdateTest : public ContactsFixture {
 protected:
  // Runs before each test and again inside the table loops. Each run stores a new person and
  // points saved_ at it.
  void SetUp() override {
    ContactsFixture::SetUp();
    const Json phones = Json::array(
        {Json{{"type", "mobile"}, {"value", "100"}}, Json{{"type", "home"}, {"value", "200"}},
         Json{{"type", "work"}, {"value", "300"}}, Json{{"type", "other"}, {"value", "400"}}});
    const Json address{{"type", "home"},
                       {"streetAddress", "1 Main St"},
                       {"locality", "Springfield"},
                       {"postalCode", "12345"}};
    saved_ = ok("save",
                Json::array({Json{{"name", Json{{"givenName", "Ada"}, {"familyName", "King"}}},
                                  {"phoneNumbers", phones},
                                  {"addresses", Json::array({address})},
                                  {"organizations", Json::array({Json{{"name", "Engines"},
                                                                      {"title", "Analyst"},
                                                                      {"department", "Maths"}}})},
                                  {"photos", Json::array({Json{{"value", dataURL()}}})}}}));
    // update() copies this id into its changes. Without an integer id here a later save could not
    // name the record.
    ASSERT_TRUE(saved_["id"].is_number_integer());
  }

  static std::string dataURL() { return "data:image/png;base64," + Base64::encode(png()); }

  // Saves `changes` onto the fixture record and answers the stored contact.
  Json update(Json changes) {
    // The changes come in by value, so adding the id leaves the caller's table row as it was for
    // the failure message.
    changes["id"] = saved_["id"];
    return ok("save", Json::array({changes}));
  }
  // Picks one field out of every entry, with null where an entry lacks the key. For instance, two
  // phones of which one has no type give ["home", null] for "type".
  static Json values(const Json& list, const char* key = "value") {
    Json out = Json::array();
    // A contact that has lost its whole list may answer null instead of a list. Both then come out
    // as [], which is what the last phone case compares with.
    if (list.is_array()) {
      for (const Json& entry : list) out.push_back(entry.value(key, Json()));
    }
    return out;
  }

  Json saved_;
};

// An entry whose integer id names a stored phone edits it in place, and an empty value deletes it:
// id 3 with "" leaves 100, 200 and 300. With no id, or with -2, 77 or the text "1", the entry is
// appended instead. Labels are lowercased, so "Pager" becomes "pager", and "fax" comes back as
// "other". An empty list removes all the numbers.
TEST_F(NXContactUpdateTest, PhoneEntriesAreEditedByTheirIds) {
  struct Case {
    Json phones;
    Json values;
    Json types;
  } cases[] = {
      {Json::array({Json{{"id", 3}, {"value", ""}}}), Json{"100", "200", "300"},
       Json{"mobile", "home", "work"}},
      {Json::array({Json{{"id", 1}, {"value", "201"}, {"type", "Pager"}}}),
       Json{"100", "201", "300", "400"}, Json{"mobile", "pager", "work", "other"}},
      // A missing type leaves the named entry without a label.
      {Json::array({Json{{"id", 0}, {"value", "100"}}}), Json{"100", "200", "300", "400"},
       Json{nullptr, "home", "work", "other"}},
      {Json::array({Json{{"value", "500"}, {"type", "fax"}}, Json{{"id", -2}, {"value", "600"}},
                    Json{{"id", 77}, {"value", "700"}}, Json{{"id", "1"}, {"value", "800"}}}),
       Json{"100", "200", "300", "400", "500", "600", "700", "800"},
       Json{"mobile", "home", "work", "other", "other", nullptr, nullptr, nullptr}},
      // Entries without a value and entries that are not dictionaries are skipped.
      {Json::array({Json{{"id", 0}}, "500", Json{{"value", nullptr}}}),
       Json{"100", "200", "300", "400"}, Json{"mobile", "home", "work", "other"}},
      {Json::array(), Json::array(), Json::array()},
  };
  for (const Case& c : cases) {
    // A new person again has entries 0 to 3. Without this the deletion in the first case would
    // carry over into the second.
    SetUp();
    const Json answer = update(Json{{"phoneNumbers", c.phones}});
    EXPECT_EQ(values(answer["phoneNumbers"]), c.values) << c.phones;
    EXPECT_EQ(values(answer["phoneNumbers"], "type"), c.types) << c.phones;
  }
}

// Unlike a phone, an address entry named by its id keeps what the change leaves out, its type
// included. A component given as null or as empty text is dropped, so sending only locality
// "Shelbyville" keeps street, postal code and "home".
TEST_F(NXContactUpdateTest, AddressComponentsAreKeptReplacedOrDropped) {
  // Taken from the first person but used for the later ones too, which works because each new
  // person's single address gets the same entry id.
  const long entry = saved_["addresses"][0]["id"];
  struct Case {
    Json address;
    Json expected;  // streetAddress, locality, postalCode, type
  } cases[] = {
      {Json{{"id", entry}, {"locality", "Shelbyville"}},
       Json{"1 Main St", "Shelbyville", "12345", "home"}},
      {Json{{"id", entry}, {"locality", nullptr}}, Json{"1 Main St", nullptr, "12345", "home"}},
      {Json{{"id", entry}, {"postalCode", ""}, {"type", "work"}},
       Json{"1 Main St", "Springfield", nullptr, "work"}},
  };
  for (const Case& c : cases) {
    SetUp();
    const Json answer = update(Json{{"addresses", Json::array({c.address})}});
    // One entry proves that the id was matched. An unmatched id would have appended a second
    // address.
    ASSERT_EQ(answer["addresses"].size(), 1u) << c.address;
    const Json& got = answer["addresses"][0];
    // The reads go through a const reference, where nlohmann's operator[] needs the key to exist.
    // A dropped component therefore has to be answered as a null key and not left out.
    EXPECT_EQ((Json{got["streetAddress"], got["locality"], got["postalCode"], got["type"]}),
              c.expected)
        << c.address;
  }
  // Every component dropped removes the entry; an empty list removes them all.
  SetUp();
  // A component of the wrong kind, here the number 5, counts as dropped just like null and empty
  // text. With nothing left in the entry, the answer's addresses are null.
  const Json dropped = update(Json{
      {"addresses",
       Json::array({Json{
           {"id", entry}, {"streetAddress", nullptr}, {"locality", ""}, {"postalCode", 5}}})}});
  EXPECT_TRUE(dropped["addresses"].is_null());
  EXPECT_TRUE(update(Json{{"addresses", Json::array()}})["addresses"].is_null());
}

// A new address with no type at all is labelled "other", while an explicit null type stays null.
// Neither entry has an id, so both are added in the order given.
TEST_F(NXContactUpdateTest, AContactWithoutAddressesGetsBoth) {
  const Json fresh = ok("save", Json::array({Json{{"nickname", "Bo"}}}));
  const Json answer =
      ok("save", Json::array({Json{
                     {"id", fresh["id"]},
                     {"addresses", Json::array({Json{{"locality", "A"}},
                                                Json{{"locality", "B"}, {"type", nullptr}}})}}}));
  EXPECT_EQ(values(answer["addresses"], "locality"), (Json{"A", "B"}));
  EXPECT_EQ(values(answer["addresses"], "type"), (Json{"other", nullptr}));
}

TEST_F(NXContactUpdateTest, OrganizationsNicknameAndBirthday) {
  // An ordered_json object keeps its insertion order and compares in that order, so the expected
  // keys must stand in the order of the answer. The pref of an organization is the text "false",
  // not a boolean.
  EXPECT_EQ(saved_["organizations"][0], (Json{{"name", "Engines"},
                                              {"title", "Analyst"},
                                              {"department", "Maths"},
                                              {"pref", "false"},
                                              {"type", nullptr}}));
  EXPECT_TRUE(update(Json{{"organizations", Json::array()}})["organizations"].is_null());
  // A null nickname without a name dictionary takes the display name.
  const Json named =
      ok("save", Json::array({Json{{"nickname", nullptr}, {"displayName", "Boss"}}}));
  EXPECT_EQ(named["nickname"], "Boss");
  EXPECT_EQ(named["displayName"], "Boss");
  // The value is in milliseconds: 24 * 60 * 60 * 1000 = 86400000 is one day after the epoch, and
  // it comes back as the same number.
  EXPECT_EQ(update(Json{{"birthday", 86400000}})["birthday"], 86400000);
  // A text birthday is handed to the record unchanged; the record keeps dates only.
  EXPECT_EQ(update(Json{{"birthday", "1970-01-02"}})["birthday"], 86400000);
  // An empty nickname clears the field, and the answer shows it as null.
  EXPECT_EQ(update(Json{{"note", "n"}, {"nickname", ""}})["nickname"], nullptr);
}

TEST_F(NXContactUpdateTest, PhotosAreStoredRemovedOrLeftAlone) {
  const fs::path documents = app_.context()->appInfo()->documentPath();
  ASSERT_TRUE(saved_["photos"].is_array());
  const std::string photo = saved_["photos"][0]["value"];
  EXPECT_EQ(saved_["photos"][0], (Json{{"value", photo}, {"type", "url"}, {"pref", "false"}}));
  EXPECT_TRUE(photo.starts_with("_doc/photo")) << photo;
  // Converting again names the same file: searches do not grow the documents.
  search(nullptr, nullptr);
  search(nullptr, nullptr);
  // This count has to come before the "in" folder is created below, which would be a second entry.
  // The single entry is the photo file written for the contact.
  EXPECT_EQ(std::distance(fs::directory_iterator(documents), fs::directory_iterator()), 1);

  fs::create_directories(documents / "in");
  // Each stream is a temporary that closes at the end of its statement, so the file is complete on
  // disk before any case reads it.
  std::ofstream(documents / "in" / "face.png", std::ios::binary) << png();
  std::ofstream(documents / "in" / "fake.png") << "not an image";
  // A valid picture that lies beside the documents folder, not in it, so its contents give no
  // reason to turn it down.
  const fs::path outside = app_.sandbox() / "outside.png";
  std::ofstream(outside, std::ios::binary) << png();
  struct Case {
    Json photos;
    // Tells only whether the contact has a photo afterwards, not which picture it is.
    bool hasPhoto;
  } cases[] = {
      {Json::array({Json{{"value", "_doc/in/missing.png"}}}), true},
      {Json::array({Json{{"value", "_doc/in/fake.png"}}}), true},
      {Json::array({Json{{"value", outside.string()}}}), true},
      {Json::array({Json{{"value", "data:image/png;base64,!!!"}}}), true},
      {Json::array({Json{{"value", 5}}}), true},
      {"not a list", true},
      {Json::array({Json{{"value", ""}}}), false},
      {Json::array({Json{{"value", "_doc/in/face.png"}}}), true},
      {Json::array(), false},
  };
  // The cases share one record, so their order carries meaning. The first six leave the stored
  // photo in place and "" removes it. Only then can face.png show that a photo is stored, because
  // before the removal the old one would give the same result. The empty list removes it again.
  for (const Case& c : cases) {
    const Json answer = update(Json{{"photos", c.photos}});
    EXPECT_EQ(answer["photos"].is_array(), c.hasPhoto) << c.photos;
  }
}

TEST_F(NXContactUpdateTest, DataURLsAreCappedBySetting) {
  // The limit of 10 bytes is below the size of the smallest PNG, whose signature alone takes 8
  // bytes, so the picture cannot fit.
  TestApp capped{Json{{"Contacts", "NXContacts"}}, Json{{"contactsPhotoMaxBytes", 10}}};
  capped.call("Contacts.save",
              Json::array({"s", Json{{"nickname", "Big"},
                                     {"photos", Json::array({Json{{"value", dataURL()}}})}}}));
  const Json answer = capped.results("s")[0];
  // Too large a photo does not fail the save. The contact is stored with status 1 and simply has
  // no photos.
  EXPECT_EQ(answer["status"], 1);
  EXPECT_TRUE(answer["message"]["photos"].is_null());
}
}  // namespace
