/*
 * Checks a key/value store that keeps its pairs in an SQLite database below a root folder: key
 * order, exact bytes, separate domains, all-or-nothing batches and the answers of a store that has
 * no database. The fixture opens its store in a fresh folder before the test body runs, so no pair
 * carries over from one test to another. Most checks call the C++ methods directly, while the
 * later ones go through Objective-C selectors, where an argument can be null or of the wrong
 * class. The last test covers the manager that hands out stores by domain.
 */
#include "host/storage/MVRStorage.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/storage/StorageManager.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSBlock.h"
#include "platform/objc/NSString.h"
#include "tests/host/storage/StorageTestSupport.h"

namespace {

using storage_test::TempFolder;
using Keys = std::vector<std::string>;

// A null list becomes a one-entry marker, so a store that could not list its keys does not pass
// for an empty one when the result is compared.
Keys keysOf(MVRStorage& storage) {
  MVRStorage::Keys keys = storage.getAllKeys();
  return keys ? *keys : Keys{"<no list>"};
}

Keys keysByIndex(MVRStorage& storage) {
  Keys keys;
  for (long i = 0; i < storage.length(); ++i) keys.push_back(storage.key(i).value_or("<none>"));
  return keys;
}

class StorageTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs against a store that
  // did not open.
  void SetUp() override { ASSERT_TRUE(storage->setRootPath(folder.path())); }

  // Declared before the store because members are destroyed in reverse order: the fixture lets go
  // of the store first, and only then is the folder deleted.
  TempFolder folder;
  Ref<MVRStorage> storage = MVRStorage::make("com.example.app");
};

// Each step changes the store, then the whole key order is checked both ways.
TEST_F(StorageTest, KeysKeepTheirFirstInsertionOrder) {
  struct Step {
    const char* action;
    const char* key;
    const char* value;
    Keys keys;
  };
  // The table is one running history, so a step's expected keys depend on the steps above it.
  // Updating "b" leaves it in first place, but removing "a" and setting it again moves it to the
  // end: b, a, c becomes b, c and then b, c, a. Removing a key that was never stored still counts
  // as success.
  const Step steps[] = {
      {"set", "b", "1", {"b"}},
      {"set", "a", "2", {"b", "a"}},
      {"set", "c", "3", {"b", "a", "c"}},
      {"set", "b", "updated", {"b", "a", "c"}},
      {"remove", "a", "", {"b", "c"}},
      {"set", "a", "again", {"b", "c", "a"}},
      {"remove", "never-stored", "", {"b", "c", "a"}},
      {"set", "", "empty key", {"b", "c", "a", ""}},
      {"clear", "", "", {}},
      {"set", "z", "after clear", {"z"}},
  };
  for (const Step& step : steps) {
    const std::string action = step.action;
    // Anything other than "set" or "remove" falls through to clear(), so a misspelt action in the
    // table would empty the store.
    bool done = action == "set"      ? storage->setItem(step.key, step.value)
                : action == "remove" ? storage->removeItem(step.key)
                                     : storage->clear();
    EXPECT_TRUE(done) << action << " " << step.key;
    EXPECT_EQ(keysOf(*storage), step.keys) << action << " " << step.key;
    EXPECT_EQ(keysByIndex(*storage), step.keys) << action << " " << step.key;
  }
}

TEST_F(StorageTest, ReadsAnswerWhatWasStored) {
  // The explicit length of 3 keeps the NUL byte; built from the literal alone, the string would
  // end after "a".
  const std::string withNul("a\0b", 3);
  storage->setItem("plain", "value");
  // This text has to come back as itself and not be taken for a missing value.
  storage->setItem("sentinel", "null:");
  storage->setItem("empty", "");
  storage->setItem("text", "π ✓ 🙂");
  storage->setItem(withNul, withNul);
  // Writes over the pair set above, so the read below answers "persistent": both setters work on
  // the same set of pairs.
  storage->setItemPersistent("plain", "persistent");
  struct Case {
    std::string key;
    std::optional<std::string> value;
  };
  // The lookup of "a" must find nothing. If the key "a\0b" were cut at its NUL byte on the way to
  // the database, it would be stored as "a" and be found here.
  const Case cases[] = {
      {"plain", "persistent"}, {"sentinel", "null:"}, {"empty", ""},
      {"text", "π ✓ 🙂"}, {withNul, withNul},    {"missing", std::nullopt},
      {"a", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(storage->getItem(c.key), c.value) << c.key;
}

TEST_F(StorageTest, KeyIndexOutsideTheListAnswersNothing) {
  storage->setItem("a", "1");
  storage->setItem("b", "2");
  storage->setItem("c", "3");
  // The extreme values catch an index that is narrowed on the way. Where long has 64 bits,
  // LONG_MIN cut to 32 bits is 0, which would answer "a" instead of nothing. Index 3 is the first
  // one past the end.
  const std::pair<long, std::optional<std::string>> cases[] = {
      {-1, std::nullopt},      {0, "a"}, {2, "c"}, {3, std::nullopt}, {LONG_MIN, std::nullopt},
      {LONG_MAX, std::nullopt}};
  for (const auto& [index, key] : cases) EXPECT_EQ(storage->key(index), key) << index;
  EXPECT_EQ(storage->length(), 3);
}

TEST_F(StorageTest, AKeyListSnapshotIsNotChangedByLaterWrites) {
  storage->setItem("a", "1");
  // This list is held across one insertion and one removal, so neither write may edit it in place.
  MVRStorage::Keys before = storage->getAllKeys();
  storage->setItem("b", "2");
  storage->removeItem("a");
  EXPECT_EQ(*before, Keys{"a"});
  EXPECT_EQ(keysOf(*storage), Keys{"b"});
}

TEST_F(StorageTest, DomainsShareTheDatabaseButNotTheirPairs) {
  // A domain is a bound value, so one that looks like SQL is just a name.
  auto hostile = MVRStorage::make("x'); DROP TABLE kv_items; --");
  ASSERT_TRUE(hostile->setRootPath(folder.path()));
  storage->setItem("k", "mine");
  // The same key in two domains is two separate pairs, so this write must not replace "mine".
  hostile->setItem("k", "theirs");
  hostile->setItem("only-theirs", "1");
  EXPECT_EQ(storage->getItem("k"), "mine");
  EXPECT_EQ(hostile->getItem("k"), "theirs");
  EXPECT_EQ(keysOf(*storage), Keys{"k"});
  // Clearing has to remove the rows of this domain alone, although the other store's rows lie in
  // the same database.
  hostile->clear();
  EXPECT_EQ(storage->getItem("k"), "mine");
  EXPECT_EQ(hostile->length(), 0);
}

TEST_F(StorageTest, PairsAndOrderSurviveReopening) {
  storage->setItem("second", "2");
  storage->setItem("first", "1");
  // Rewrites the older key last. After reopening, "second" must still come first, which rules out
  // an order by latest write as well as an alphabetical one.
  storage->setItem("second", "two");
  EXPECT_TRUE(storage->serialize());
  // Drops the fixture's reference before the folder is opened again, so the answers below come
  // from what was stored and not from this object.
  storage.reset();

  auto reopened = MVRStorage::make("com.example.app");
  ASSERT_TRUE(reopened->setRootPath(folder.path()));
  EXPECT_EQ(keysOf(*reopened), (Keys{"second", "first"}));
  EXPECT_EQ(reopened->getItem("second"), "two");
}

TEST_F(StorageTest, ABatchIsStoredWholeOrNotAtAll) {
  storage->setItem("kept", "old");
  ASSERT_TRUE(storage->setItems({{"kept", "new"}, {"added", "1"}}));
  EXPECT_EQ(keysOf(*storage), (Keys{"kept", "added"}));

  // From here on new rows are refused by a trigger in the database file. The store must already
  // have created its table, or the trigger cannot be added and the test stops here.
  ASSERT_TRUE(storage_test::breakWrites(folder.file(MVRStorage::kDatabaseName)));
  // The update of an existing key succeeds alone, but the new key fails the whole batch.
  EXPECT_FALSE(storage->setItems({{"kept", "newer"}, {"refused", "1"}}));
  // The text is the one raised by the trigger, which shows that the store passes on SQLite's own
  // message.
  EXPECT_EQ(storage->lastError().message, "disk is broken");
  // The value is "new" and not "newer": the first pair of the batch is undone when the second one
  // is refused.
  EXPECT_EQ(storage->getItem("kept"), "new");
  EXPECT_EQ(keysOf(*storage), (Keys{"kept", "added"}));
  EXPECT_FALSE(storage->setItem("refused", "1"));
  EXPECT_EQ(storage->length(), 2);
}

TEST(StorageClosed, WithoutARootFolderReadsFindNothingAndWritesFail) {
  TempFolder folder;
  auto storage = MVRStorage::make("d");
  EXPECT_FALSE(storage->setItem("k", "v"));
  EXPECT_FALSE(storage->setItems({{"k", "v"}}));
  EXPECT_FALSE(storage->removeItem("k"));
  EXPECT_FALSE(storage->clear());
  EXPECT_FALSE(storage->serialize());
  EXPECT_EQ(storage->getItem("k"), std::nullopt);
  // A closed store answers a null list rather than an empty one, although its length is 0.
  EXPECT_EQ(storage->getAllKeys(), nullptr);
  EXPECT_EQ(storage->length(), 0);
  EXPECT_EQ(storage->key(0), std::nullopt);
  EXPECT_EQ(storage->lastError().code, SQLITE_MISUSE);

  // A root that cannot hold a folder (it is a file) leaves the store closed too.
  const std::string file = folder.file("plain-file");
  ASSERT_TRUE(std::ofstream(file) << "x");
  EXPECT_FALSE(storage->setRootPath(file + "/data"));
  EXPECT_FALSE(storage->setItem("k", "v"));
  EXPECT_NE(storage->lastError().code, SQLITE_OK);
}

// Through selectors, as the runtime and the script bridge reach the store.
TEST_F(StorageTest, SelectorsRefuseValuesThatAreNotText) {
  std::vector<bool> heard;
  // The signature declares a single bool, yet it is read from args[1], because slot 0 holds the
  // block itself in the block calling convention.
  auto callback = NSBlock::make("v", "B", [&](void*, void** args, NSMethodSignature&) {
    heard.push_back(*static_cast<bool*>(args[1]));
  });
  const Ref<NSObject> key = NSString::make("k");
  const Ref<NSObject> value = NSString::make("v");
  const Ref<NSObject> notText = objc_new<NSObject>();
  // An empty reference stands for nil, which is refused as a value just like an object that is not
  // text.
  const Ref<NSObject> none;
  SEL set = sel_registerName("setItem:value:callback:");
  SEL setPersistent = sel_registerName("setItemPersistent:value:callback:");
  SEL remove = sel_registerName("removeItem:callback:");

  EXPECT_FALSE(objc_msgSend<bool>(storage, set, notText, value, callback));
  EXPECT_FALSE(objc_msgSend<bool>(storage, set, key, notText, callback));
  EXPECT_FALSE(objc_msgSend<bool>(storage, setPersistent, key, none, callback));
  EXPECT_EQ(storage->length(), 0);
  EXPECT_TRUE(objc_msgSend<bool>(storage, set, key, value, callback));
  // Without a callback the write must still succeed; it simply reports to nobody.
  EXPECT_TRUE(objc_msgSend<bool>(storage, setPersistent, key, value, Ref<NSBlock>()));
  EXPECT_FALSE(objc_msgSend<bool>(storage, remove, notText, callback));
  // Six calls leave five entries. The three refused writes, the good write and the refused removal
  // each report once, while the call without a callback adds nothing.
  EXPECT_EQ(heard, (std::vector<bool>{false, false, false, true, false}));

  auto read = objc_msgSend<Ref<NSString>>(storage, sel_registerName("getItem:"), key);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->UTF8String(), "v");
  EXPECT_EQ(objc_msgSend<Ref<NSString>>(storage, sel_registerName("getItem:"), notText), nullptr);
  // One pair is stored, so index 1 is already past the end and answers nil.
  EXPECT_EQ(objc_msgSend<Ref<NSString>>(storage, sel_registerName("key:"), 1L), nullptr);
  EXPECT_EQ(objc_msgSend<long>(storage, sel_registerName("length")), 1);
  EXPECT_TRUE(objc_msgSend<bool>(storage, remove, key, callback));
  EXPECT_EQ(heard.back(), true);
  EXPECT_EQ(storage->length(), 0);
}

TEST(StorageManager, HandsOutOneStorePerTextDomain) {
  auto manager = objc_new<StorageManager>();
  auto first = manager->storageWithDomain("a");
  EXPECT_EQ(manager->activeStorageWithDomain("a"), first);
  EXPECT_EQ(manager->activeStorage(), first);
  EXPECT_NE(manager->storageWithDomain(""), first);
  EXPECT_EQ(first->domain(), "a");

  SEL byDomain = sel_registerName("storageWithDomain:");
  EXPECT_EQ(objc_msgSend<Ref<MVRStorage>>(manager, byDomain, Ref<NSObject>(NSString::make("a"))),
            first);
  // Neither nil nor an object that is not text names a domain, so no store is created and the
  // answer is nil.
  EXPECT_EQ(objc_msgSend<Ref<MVRStorage>>(manager, byDomain, Ref<NSObject>()), nullptr);
  EXPECT_EQ(objc_msgSend<Ref<MVRStorage>>(manager, byDomain, objc_new<NSObject>()), nullptr);

  // Serialising needs a store with a database.
  EXPECT_FALSE(manager->serializeStorageWithDomain("unknown"));
  // The manager knows "a", but that store has no root folder yet, so it fails just like the
  // unknown domain. The same call succeeds once the root is set below.
  EXPECT_FALSE(manager->serializeStorageWithDomain("a"));
  TempFolder folder;
  ASSERT_TRUE(first->setRootPath(folder.path()));
  EXPECT_TRUE(manager->serializeStorageWithDomain("a"));
  EXPECT_EQ(StorageManager::defaultManager(), StorageManager::defaultManager());
}

}  // namespace
