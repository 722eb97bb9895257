/*
 * Checks an address book whose people live in a store below the home directory. The fixture points
 * that directory at a fresh folder, and each call to open() makes a separate book on the same
 * store. That is how the tests tell changes held in one book from changes that were saved: they
 * edit in one book, then look through another. The remaining tests cover seeding from a device
 * file, identifiers that stay stable, and type checks on values.
 */
#include "platform/contacts/ABAddressBook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/NSPathUtilities.h"

namespace fs = std::filesystem;

namespace {
using Json = nlohmann::ordered_json;

class ABAddressBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvo-ab-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    // The home directory is set through a free function and not on a book, so it outlasts the
    // fixture unless TearDown puts it back.
    NSSetHomeDirectory(root_.string());
  }
  void TearDown() override {
    NSSetHomeDirectory("");
    fs::remove_all(root_);
  }
  // Must run before the first open() of a test, because the file is read only when the store is
  // first created.
  void writeSeed(const std::string& text) {
    fs::create_directories(root_ / "device");
    std::ofstream(root_ / "device" / "contacts.json") << text;
  }
  static ABAddressBookRef open() {
    std::string error;
    auto book = ABAddressBook::createWithOptions(error);
    // GoogleTest's fatal assertions need a function returning void, so a failure is only recorded
    // here and the null book is still returned.
    EXPECT_NE(book, nullptr) << error;
    return book;
  }
  static std::vector<std::string> firstNames(ABAddressBook& book) {
    std::vector<std::string> names;
    book.forEachPerson([&names](const ABRecordRef& record) {
      names.push_back(record->text(kABPersonFirstNameProperty));
      // Returning true asks for the next person.
      return true;
    });
    return names;
  }
  // The record belongs to no book until it is passed to addRecord().
  static ABRecordRef person(const std::string& first) {
    auto record = ABRecord::createPerson();
    record->setValue(kABPersonFirstNameProperty, first);
    return record;
  }

  fs::path root_;
};

TEST_F(ABAddressBookTest, TheStoreIsSeededOnceFromTheDeviceFile) {
  // Parts of the wrong type are dropped one by one without rejecting the rest. The number used as
  // a family name reads back as empty text, two of the three phone entries disappear, and the
  // plain string in the list does not become a person, so Ann and Bob remain.
  writeSeed(R"([{"name": {"givenName": "Ann", "familyName": 5}, "birthday": 1000,
                 "phoneNumbers": [{"type": "MOBILE", "value": "1"}, "x", {"value": 2}],
                 "ims": [{"type": "aim", "value": "ann"}]},
                "not a person",
                {"name": {"givenName": "Bob"}}])");
  auto book = open();
  EXPECT_EQ(firstNames(*book), (std::vector<std::string>{"Ann", "Bob"}));
  auto ann = book->getPersonWithRecordID(1);
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(ann->text(kABPersonLastNameProperty), "");
  // The seed's number is divided by 1000 on the way in, so 1000 is stored as 1.0.
  EXPECT_EQ(std::get<double>(ann->copyValue(kABPersonBirthdayProperty)), 1.0);
  const auto phones = std::get<ABMultiValue>(ann->copyValue(kABPersonPhoneProperty));
  ASSERT_EQ(phones.count(), 1);
  EXPECT_EQ(phones.labelAtIndex(0), kABPersonPhoneMobileLabel);
  const auto ims = std::get<ABMultiValue>(ann->copyValue(kABPersonInstantMessageProperty));
  // The type and value of the seed entry are turned into a dictionary with a user name and a
  // service constant.
  EXPECT_EQ(ims.valueAtIndex(0),
            (Json{{kABPersonInstantMessageUsernameKey, "ann"},
                  {kABPersonInstantMessageServiceKey, kABPersonInstantMessageServiceAIM}}));
  // The store already exists, so the new seed is ignored and the first two people are still there.
  writeSeed(R"([{"name": {"givenName": "Other"}}])");
  EXPECT_EQ(firstNames(*open()), (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(ABAddressBookTest, AMalformedOrMissingSeedGivesAnEmptyBook) {
  writeSeed("[{");
  EXPECT_TRUE(firstNames(*open()).empty());
  NSSetHomeDirectory("");
  std::string error;
  // A broken seed still gives a usable book, whereas a failed creation answers null and fills in
  // the error text.
  EXPECT_EQ(ABAddressBook::createWithOptions(error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(ABAddressBookTest, ChangesStayInTheBookUntilSaveAndIdsAreNeverReused) {
  auto book = open();
  auto ann = person("Ann");
  auto bob = person("Bob");
  EXPECT_TRUE(book->addRecord(ann));
  EXPECT_FALSE(book->addRecord(ann));
  EXPECT_TRUE(book->addRecord(bob));
  // An added record has no usable id before the book is saved.
  EXPECT_EQ(ann->recordID(), kABRecordInvalidID);
  EXPECT_TRUE(firstNames(*open()).empty());
  std::string error;
  ASSERT_TRUE(book->save(error)) << error;
  // Saving writes the new ids into the caller's own record objects, in the order they were added.
  EXPECT_EQ(ann->recordID(), 1);
  EXPECT_EQ(bob->recordID(), 2);
  EXPECT_FALSE(book->hasUnsavedChanges());

  auto other = open();
  auto storedBob = other->getPersonWithRecordID(2);
  ASSERT_NE(storedBob, nullptr);
  // Fetching the same id twice from one book gives the same object, so an edit through either
  // reference reaches the other.
  EXPECT_EQ(other->getPersonWithRecordID(2), storedBob);
  storedBob->setValue(kABPersonNoteProperty, std::string("edited"));
  // The edit was made on the record alone, yet the book it was fetched from has to notice it.
  EXPECT_TRUE(other->hasUnsavedChanges());
  EXPECT_TRUE(other->removeRecord(storedBob));
  // The removal already hides the person in this book, before anything is saved.
  EXPECT_EQ(other->getPersonWithRecordID(2), nullptr);
  ASSERT_TRUE(other->save(error)) << error;
  auto carl = person("Carl");
  EXPECT_TRUE(other->addRecord(carl));
  ASSERT_TRUE(other->save(error)) << error;
  // Bob's id 2 is free again by now, but Carl gets 3, so an id kept elsewhere can never come to
  // mean a different person.
  EXPECT_EQ(carl->recordID(), 3);
  EXPECT_EQ(firstNames(*open()), (std::vector<std::string>{"Ann", "Carl"}));
  EXPECT_FALSE(open()->removeRecord(ann));  // not fetched from that book
}

TEST_F(ABAddressBookTest, EntryIdentifiersSurviveEditsAndRuns) {
  auto book = open();
  auto ann = person("Ann");
  ABMultiValue phones(kABMultiStringPropertyType);
  for (const char* number : {"1", "2", "3"}) phones.addValueAndLabel(number, kABHomeLabel);
  // The three entries have identifiers 0, 1 and 2. Removing the last one retires identifier 2, so
  // the next entry gets 3 although it lands at index 2.
  phones.removeValueAndLabelAtIndex(2);
  ABMultiValueIdentifier added = -1;
  EXPECT_TRUE(phones.addValueAndLabel("4", std::nullopt, &added));
  EXPECT_EQ(added, 3);
  ASSERT_TRUE(ann->setValue(kABPersonPhoneProperty, phones));
  book->addRecord(ann);
  std::string error;
  ASSERT_TRUE(book->save(error));
  // Takes a value of its own, since the temporary book and record are gone once this statement
  // ends.
  auto stored =
      std::get<ABMultiValue>(open()->getPersonWithRecordID(1)->copyValue(kABPersonPhoneProperty));
  EXPECT_EQ(stored.count(), 3);
  EXPECT_EQ(stored.identifierAtIndex(2), 3);
  EXPECT_EQ(stored.labelAtIndex(2), std::nullopt);
  EXPECT_EQ(stored.indexForIdentifier(1), 1);
  ABMultiValueIdentifier next = -1;
  stored.addValueAndLabel("5", kABWorkLabel, &next);
  // Numbering continues after the highest stored identifier, so the reloaded value answers 4 and
  // not its entry count of 3.
  EXPECT_EQ(next, 4);
}

TEST_F(ABAddressBookTest, RecordsRefuseValuesOfTheWrongKind) {
  auto record = ABRecord::createPerson();
  ABMultiValue texts(kABMultiStringPropertyType);
  ABMultiValue dictionaries(kABMultiDictionaryPropertyType);
  EXPECT_FALSE(texts.addValueAndLabel(Json{{"City", "x"}}, std::nullopt));
  EXPECT_FALSE(dictionaries.addValueAndLabel("x", std::nullopt));
  EXPECT_FALSE(dictionaries.addValueAndLabel(Json{{"City", 5}}, std::nullopt));
  // The list is still empty because the earlier addition was refused, so there is no index 0 to
  // replace.
  EXPECT_FALSE(texts.replaceValueAtIndex("x", 0));
  EXPECT_FALSE(record->setValue(kABPersonBirthdayProperty, std::string("1990-01-01")));
  EXPECT_FALSE(record->setValue(kABPersonFirstNameProperty, 5.0));
  // The list is empty, but it was made for strings while an address needs dictionaries; the
  // declared type decides, not the content. The equally empty dictionary list is accepted below.
  EXPECT_FALSE(record->setValue(kABPersonAddressProperty, texts));
  EXPECT_FALSE(record->setValue(99, std::string("x")));
  EXPECT_FALSE(record->setImageData(""));
  EXPECT_TRUE(record->setValue(kABPersonAddressProperty, dictionaries));
  record->setValue(kABPersonPrefixProperty, std::string("Dr"));
  record->setValue(kABPersonLastNameProperty, std::string("Who"));
  // Only the parts that are set are joined, with one space between them and none for the missing
  // ones.
  EXPECT_EQ(record->compositeName(), "Dr Who");
}

TEST_F(ABAddressBookTest, AScanStopsWhenAsked) {
  auto book = open();
  for (const char* name : {"A", "B", "C"}) book->addRecord(person(name));
  std::string error;
  ASSERT_TRUE(book->save(error));
  int seen = 0;
  // The visitor answers true for the first person (1 < 2) and false for the second, which ends the
  // scan with one person unvisited. The scan still returns true, so stopping early is not reported
  // as a failure.
  EXPECT_TRUE(open()->forEachPerson([&seen](const ABRecordRef&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(open()->copyArrayOfAllPeople().size(), 3u);
}
}  // namespace
