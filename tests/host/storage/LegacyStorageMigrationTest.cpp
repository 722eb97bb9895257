/*
 * Puts old storage files into a temporary folder, runs LegacyStorageMigration on it and checks the
 * stored pairs, the result and whether the file is still there. Two kinds of file are covered: a
 * plain property list and an enciphered keyed archive. Text pairs move into the MVRStorage and
 * other values are skipped. A file is deleted once it has been moved or found unreadable, and kept
 * when the store fails, so that a later call can try again.
 */
#include "host/storage/LegacyStorageMigration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/storage/StorageTestSupport.h"

namespace {

using storage_test::ArchiveBuilder;
using storage_test::TempFolder;
using Keys = std::vector<std::string>;

// Must equal the key that migrate uses when none is passed: one test enciphers with this constant
// and then calls migrate without a key.
constexpr const char* kDefaultKey = "mwpfqzrtkbhxagve";

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) {
  return std::filesystem::exists(path);
}

// {"plist": "yes", "shared": "from plist", "count": 3, "list": ["x"]}
std::string legacyPropertyList(bool binary) {
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "plist", plist_new_string("yes"));
  plist_dict_set_item(root, "shared", plist_new_string("from plist"));
  plist_dict_set_item(root, "count", plist_new_uint(3));
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_string("x"));
  plist_dict_set_item(root, "list", list);
  return storage_test::serialize(root, binary);
}

// {"archive": "yes", "shared": "from archive" (a mutable string), "count": 3}, enciphered.
std::string legacyArchive(const std::string& key = kDefaultKey) {
  ArchiveBuilder builder;
  const uint64_t archiveKey = builder.text("archive");
  const uint64_t yes = builder.text("yes");
  const uint64_t shared = builder.text("shared");
  const uint64_t sharedValue = builder.mutableText("from archive");
  const uint64_t count = builder.text("count");
  const uint64_t three = builder.number(3);
  const uint64_t root =
      builder.dictionary({{archiveKey, yes}, {shared, sharedValue}, {count, three}});
  return storage_test::encrypt(builder.archive(root), key);
}

std::string valueOr(MVRStorage& storage, const std::string& key) {
  return storage.getItem(key).value_or("<absent>");
}

class MigrationTest : public ::testing::Test {
 protected:
  // "existing" is in neither legacy file and shows that other data is left alone. "shared" is in
  // both, with different values, and shows which write came last.
  void SetUp() override {
    ASSERT_TRUE(storage->setRootPath(folder.path()));
    storage->setItem("existing", "kept");
    storage->setItem("shared", "before");
  }
  LegacyStorageMigration::Result migrate(const std::string& key = kDefaultKey) {
    return LegacyStorageMigration::migrate(*storage, folder.path(), key);
  }
  Keys keys() { return *storage->getAllKeys(); }

  // folder must stay the first member, because the two paths below are initialized from it.
  // Members are destroyed in reverse order, so storage also goes before its folder.
  TempFolder folder;
  std::string plistPath = folder.file("storage.plist");
  std::string archivePath = folder.file("egarotsn");
  Ref<MVRStorage> storage = MVRStorage::make("com.example.app");
};

TEST_F(MigrationTest, APropertyListMovesItsTextPairsAndIsDeleted) {
  for (bool binary : {false, true}) {
    writeFile(plistPath, legacyPropertyList(binary));
    const auto result = migrate();
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.file, plistPath);
    // Four entries are in the file, but the number and the list are skipped. The second round
    // stores 2 again although both keys exist by then, so overwritten pairs count too.
    EXPECT_EQ(result.stored, 2u);
    EXPECT_FALSE(exists(plistPath));
    // Overwriting a key keeps its place, so "shared" stays second and the new key is added at the
    // end.
    EXPECT_EQ(keys(), (Keys{"existing", "shared", "plist"}));
    EXPECT_EQ(valueOr(*storage, "shared"), "from plist");
    EXPECT_EQ(valueOr(*storage, "count"), "<absent>");
  }
}

TEST_F(MigrationTest, AnArchiveIsDecipheredWithTheLegacyKeyAndDeleted) {
  writeFile(archivePath, legacyArchive());
  const auto result = migrate();
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.stored, 2u);
  EXPECT_FALSE(exists(archivePath));
  EXPECT_EQ(keys(), (Keys{"existing", "shared", "archive"}));
  EXPECT_EQ(valueOr(*storage, "shared"), "from archive");
  EXPECT_EQ(valueOr(*storage, "archive"), "yes");

  // The key is a setting: another one reads files written with it.
  writeFile(archivePath, legacyArchive("abcdefghijklmnop"));
  EXPECT_EQ(migrate("abcdefghijklmnop").stored, 2u);
  EXPECT_FALSE(exists(archivePath));
}

// One call handles one file, with the property list ahead of the archive. The archive's value of
// "shared" therefore wins after the second call, and a third call finds nothing and reports an
// empty file name.
TEST_F(MigrationTest, WithBothFilesThePropertyListGoesFirstAndTheArchiveNextStart) {
  writeFile(plistPath, legacyPropertyList(false));
  writeFile(archivePath, legacyArchive());
  EXPECT_EQ(migrate().file, plistPath);
  EXPECT_FALSE(exists(plistPath));
  EXPECT_TRUE(exists(archivePath));
  EXPECT_EQ(valueOr(*storage, "archive"), "<absent>");

  EXPECT_EQ(migrate().file, archivePath);
  EXPECT_FALSE(exists(archivePath));
  EXPECT_EQ(keys(), (Keys{"existing", "shared", "plist", "archive"}));
  EXPECT_EQ(valueOr(*storage, "shared"), "from archive");

  EXPECT_EQ(migrate().file, "");
}

TEST_F(MigrationTest, UnreadableFilesAreDeletedAndStoreNothing) {
  ArchiveBuilder builder;
  const std::string arrayRoot =
      storage_test::encrypt(builder.archive(builder.dictionary({}, "NSArray")), kDefaultKey);
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
  };
  const Case cases[] = {
      {"garbage plist", "storage.plist", "not a property list"},
      {"empty plist", "storage.plist", ""},
      {"plist whose root is an array", "storage.plist",
       storage_test::serialize(plist_new_array(), false)},
      {"archive under another key", "egarotsn", legacyArchive("abcdefghijklmnop")},
      {"archive not enciphered", "egarotsn", builder.archive(0)},
      {"archive cut short", "egarotsn", legacyArchive().substr(0, 40)},
      {"archive of an array", "egarotsn", arrayRoot},
  };
  for (const Case& c : cases) {
    writeFile(folder.file(c.file), c.bytes);
    const auto result = migrate();
    // An unreadable file is not an error: the code stays 0 and the file goes, since another
    // attempt could not read it either.
    EXPECT_EQ(result.code, 0) << c.name;
    EXPECT_EQ(result.stored, 0u) << c.name;
    EXPECT_FALSE(exists(folder.file(c.file))) << c.name;
    EXPECT_EQ(keys(), (Keys{"existing", "shared"})) << c.name;
  }
}

TEST_F(MigrationTest, AFailingStoreKeepsTheFileForTheNextStart) {
  writeFile(plistPath, legacyPropertyList(false));
  ASSERT_TRUE(storage_test::breakWrites(folder.file(MVRStorage::kDatabaseName)));
  auto result = migrate();
  EXPECT_NE(result.code, 0);
  EXPECT_EQ(result.message, "disk is broken");
  EXPECT_EQ(result.stored, 0u);
  EXPECT_TRUE(exists(plistPath));
  // Nothing half-done: the update of "shared" went back with the refused insert.
  EXPECT_EQ(valueOr(*storage, "shared"), "before");

  // A store that is not open keeps the encrypted file as well.
  std::filesystem::remove(plistPath);
  writeFile(archivePath, legacyArchive());
  // No root path is set on this storage, which leaves it not open, so the migration has to report
  // an error before the file is deleted.
  auto closed = MVRStorage::make("other");
  EXPECT_NE(LegacyStorageMigration::migrate(*closed, folder.path()).code, 0);
  EXPECT_TRUE(exists(archivePath));

  // Once the store works again, the kept file moves.
  TempFolder healthy;
  // The store opens in a folder of its own while migrate still reads the legacy file from the
  // other one; the two paths need not be the same.
  ASSERT_TRUE(closed->setRootPath(healthy.path()));
  result = LegacyStorageMigration::migrate(*closed, folder.path());
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.stored, 2u);
  EXPECT_FALSE(exists(archivePath));
}

TEST_F(MigrationTest, MigratedPairsSurviveReopening) {
  writeFile(archivePath, legacyArchive());
  ASSERT_EQ(migrate().stored, 2u);
  // Lets go of the fixture's storage before a second one opens the same folder, so the keys
  // checked below have to come from disk.
  storage.reset();
  auto reopened = MVRStorage::make("com.example.app");
  ASSERT_TRUE(reopened->setRootPath(folder.path()));
  EXPECT_EQ(*reopened->getAllKeys(), (Keys{"existing", "shared", "archive"}));
}

}  // namespace
