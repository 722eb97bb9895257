/*
 * Exercises key-value storage through its three ways in: named synchronous methods, the
 * SyncexecMethod dispatcher that takes a target name and an argument array, and asynchronous
 * methods that answer a callback. Synchronous answers are strings in the page's own format, such
 * as "string:1" for a value and "null:" for none. The later tests place legacy files in the data
 * folder and check that they are moved into the store and deleted only once their values are
 * written. Those files must be in place before the first storage call.
 */
#include "plugins/core/NXNStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/storage/StorageManager.h"
#include "tests/harness/TestApp.h"
#include "tests/host/storage/StorageTestSupport.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Archives encrypted with this key can be read when the app has no legacyStorageKey setting.
constexpr const char* kKey = "mwpfqzrtkbhxagve";

Json failed() {
  return Json::parse(
      R"({"status":2,"message":{"code":-1,"message":"failed"},"keepCallback":false})");
}
Json ok(Json payload) {
  return Json{{"status", 1}, {"message", std::move(payload)}, {"keepCallback", false}};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The numeric entry sits beside the text one to show that migration takes over text values and
// skips others.
std::string propertyList(const char* key, const char* value) {
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, key, plist_new_string(value));
  plist_dict_set_item(root, "number", plist_new_uint(3));
  return storage_test::serialize(root, false);
}

// Builds the same two entries as a keyed archive and encrypts it. The builder hands out an id for
// each object, and the dictionary refers to its keys and values by those ids, so the objects have
// to be added before it.
std::string archive(const char* key, const char* value, const std::string& cipherKey = kKey) {
  storage_test::ArchiveBuilder builder;
  const uint64_t k = builder.text(key);
  const uint64_t v = builder.mutableText(value);
  const uint64_t n = builder.text("number");
  const uint64_t three = builder.number(3);
  return storage_test::encrypt(builder.archive(builder.dictionary({{k, v}, {n, three}})),
                               cipherKey);
}

class StorageTest : public ::testing::Test {
 protected:
  // Settings go in through the constructor because the app is built with them; a derived fixture
  // passes its own.
  explicit StorageTest(Json settings = Json::object())
      : app(Json{{"Storage", "NXNStorage"}}, std::move(settings)) {}

  std::string sync(const std::string& action, Json arguments) {
    return app.callSync("Storage." + action, std::move(arguments));
  }
  // Nests the arguments one level deeper than sync does: the target receives the inner array.
  std::string dispatch(const std::string& name, Json arguments) {
    return sync("SyncexecMethod", Json{name, std::move(arguments)});
  }
  Json async(const std::string& action, Json arguments) {
    // A fresh id for each call keeps answers apart, so a second answer to one call would show up
    // in its own results. The id goes in front of the arguments, where the asynchronous methods
    // expect it.
    const std::string id = "cb" + std::to_string(++calls);
    arguments.insert(arguments.begin(), id);
    app.call("Storage." + action, std::move(arguments));
    return app.results(id);
  }
  fs::path data(const char* name) const { return fs::path(dataPath()) / name; }
  const std::string& dataPath() const { return app.context()->appInfo()->dataPath(); }

  TestApp app;
  int calls = 0;
};

TEST_F(StorageTest, DispatcherAndNamedMethodsAnswerInThePageFormats) {
  // The keys are stored in the order a, b, c, which the index lookups below rely on.
  ASSERT_EQ(dispatch("setItem", Json{"a", "1"}), "true");
  ASSERT_EQ(sync("setItem", Json{"b", "null:"}), "true");
  // Through the dispatcher, asynchronous targets run synchronously and return their answer. The
  // first slot is where the callback id would stand, so the key is read from the second.
  ASSERT_EQ(dispatch("setItemAsync", Json{0, "c", "3"}), "true");
  struct Case {
    const char* name;
    Json arguments;
    std::string answer;
  };
  // Index arguments are converted before lookup: "2" gives 2 and so "c", 1.9 is cut to 1 and so
  // "b", and "three" or no argument gives 0 and so "a". The indexes -1 and 3 lie outside the three
  // keys and give null. A value "null:" keeps its "string:" prefix and so differs from a missing
  // key, but getItemAsync returns its value without a prefix.
  const Case cases[] = {
      {"getLength", Json::array(), "3"},
      {"getItem", Json{"a"}, "string:1"},
      {"getItem", Json{"b"}, "string:null:"},
      {"getItem", Json{"never"}, "null:"},
      {"getItem", Json{7}, "null:"},
      {"getItem", Json::array(), "null:"},
      {"getItemAsync", Json{nullptr, "a"}, "1"},
      {"getItemAsync", Json{"a"}, "null:"},
      {"setItem", Json{"n", 5}, "false"},
      {"setItem", Json{"n"}, "false"},
      {"setItemAsync", Json{"n", "5"}, "false"},
      {"removeItem", Json{Json::object()}, "false"},
      {"removeItemASync", Json{"x"}, "false"},
      {"key", Json{0}, R"("a")"},
      {"key", Json{"2"}, R"("c")"},
      {"key", Json{1.9}, R"("b")"},
      {"key", Json::array(), R"("a")"},
      {"key", Json{-1}, "null"},
      {"key", Json{3}, "null"},
      {"key", Json{"three"}, R"("a")"},
      {"noSuchTarget", Json{"a"}, "undefined"},
      {"SyncexecMethod", Json{"a"}, "undefined"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dispatch(c.name, c.arguments), c.answer) << c.name << " " << c.arguments;
  }
  // The named methods take the call's arguments as the target's array.
  EXPECT_EQ(sync("getItem", Json{"a"}), "string:1");
  EXPECT_EQ(sync("key", Json{2}), R"("c")");
  EXPECT_EQ(sync("getLength", Json::array()), "3");
  EXPECT_EQ(sync("getAllKeys", Json::array()), R"(["a","b","c"])");
  EXPECT_EQ(dispatch("getItem", Json{"n"}), "null:");  // nothing stored by the refused writes
  EXPECT_EQ(sync("SyncexecMethod", Json{42, Json{"a"}}), "undefined");

  EXPECT_EQ(dispatch("removeItemASync", Json{0, "a"}), "true");
  // Removing a key that was never stored counts as success; only an unusable argument gives
  // "false".
  EXPECT_EQ(sync("removeItem", Json{"never"}), "true");
  EXPECT_EQ(dispatch("clear", nullptr), "true");
  EXPECT_EQ(sync("getLength", Json::array()), "0");
}

TEST_F(StorageTest, AsynchronousMethodsAnswerOnceWithDataOrFailed) {
  EXPECT_EQ(async("setItemAsync", Json{"k", "v"}), Json{ok(Json::object())});
  EXPECT_EQ(async("setItemAsync", Json{"k", 1}), Json{failed()});
  EXPECT_EQ(async("setItemAsync", Json::array()), Json{failed()});
  EXPECT_EQ(async("getItemAsync", Json{"k"}), Json{ok(Json{{"data", "v"}})});
  EXPECT_EQ(async("getItemAsync", Json{"never"}), Json{failed()});
  EXPECT_EQ(async("getItemAsync", Json::array()), Json{failed()});
  // A stored value that reads like the absent marker is still a value.
  EXPECT_EQ(async("setItemAsync", Json{"marker", "null:"}), Json{ok(Json::object())});
  EXPECT_EQ(async("getItemAsync", Json{"marker"}), Json{ok(Json{{"data", "null:"}})});
  EXPECT_EQ(async("getAllKeysAsync", Json::array()), Json{ok(Json{{"keys", {"k", "marker"}}})});
  EXPECT_EQ(async("removeItemAsync", Json{"k"}), Json{ok(Json::object())});
  EXPECT_EQ(async("removeItemAsync", Json{false}), Json{failed()});
  EXPECT_EQ(async("clearAsync", Json::array()), Json{ok(Json::object())});
  EXPECT_EQ(sync("getLength", Json::array()), "0");

  // Without even a callback id nothing happens; every other call was answered exactly once.
  app.call("Storage.clearAsync", Json::array());
  long answers = 0;
  for (const auto& entry : app.transcript()) answers += entry.contains("callbackId") ? 1 : 0;
  // The counter grew once for each call made through async, so one missing or doubled answer
  // breaks the equality.
  EXPECT_EQ(answers, calls);
}

TEST_F(StorageTest, TheDomainIsTheApplicationAndValuesOutliveTheStore) {
  ASSERT_EQ(sync("setItem", Json{"kept", "yes"}), "true");
  auto plugin = std::dynamic_pointer_cast<NXNStorage>(app.frame()->pluginForFeature("Storage"));
  EXPECT_EQ(plugin->domain(), "TestApp");
  // The plugin is told that the app closes before a second store opens the same domain and folder,
  // so the value must come from disk.
  plugin->onAppClose();
  auto reopened = MVRStorage::make("TestApp");
  ASSERT_TRUE(reopened->setRootPath(dataPath()));
  EXPECT_EQ(reopened->getItem("kept"), "yes");
}

TEST_F(StorageTest, FirstStartMigratesThePropertyListThenTheNextStartTheArchive) {
  writeFile(data("storage.plist"), propertyList("old", "from plist"));
  writeFile(data("egarotsn"), archive("older", "from archive"));
  // The property list has been migrated by the time this first call answers. One start handles one
  // legacy file, so the archive is still there and its key is unknown.
  EXPECT_EQ(dispatch("getItem", Json{"old"}), "string:from plist");
  EXPECT_EQ(dispatch("getItem", Json{"number"}), "null:");
  EXPECT_FALSE(fs::exists(data("storage.plist")));
  EXPECT_TRUE(fs::exists(data("egarotsn")));
  EXPECT_EQ(dispatch("getItem", Json{"older"}), "null:");

  // A second start finds no property list and goes on to the archive. Its entries join the ones
  // already stored.
  app.frame()->pluginForFeature("Storage")->onAppStarted(Json::object());
  EXPECT_FALSE(fs::exists(data("egarotsn")));
  EXPECT_EQ(sync("getAllKeys", Json::array()), R"(["old","older"])");
  EXPECT_EQ(dispatch("getItem", Json{"older"}), "string:from archive");
}

TEST_F(StorageTest, ARefusedStoreKeepsTheLegacyFile) {
  // The engine is opened on the data folder before its database is made to refuse writes, and the
  // plugin then meets the broken database.
  auto engine = StorageManager::defaultManager()->storageWithDomain("TestApp");
  ASSERT_TRUE(engine->setRootPath(dataPath()));
  ASSERT_TRUE(storage_test::breakWrites((fs::path(dataPath()) / "storage.db").string()));
  writeFile(data("storage.plist"), propertyList("old", "from plist"));

  EXPECT_EQ(dispatch("getItem", Json{"old"}), "null:");
  // Deleting the file after a failed write would lose the user's values, so it has to remain for a
  // later attempt.
  EXPECT_TRUE(fs::exists(data("storage.plist")));
  // A refused write is reported, never answered as done.
  EXPECT_EQ(dispatch("setItem", Json{"new", "value"}), "false");
  EXPECT_EQ(async("setItemAsync", Json{"new", "value"}), Json{failed()});
}

class StorageKeySettingTest : public StorageTest {
 protected:
  StorageKeySettingTest() : StorageTest(Json{{"legacyStorageKey", "abcdefghijklmnop"}}) {}
};

TEST_F(StorageKeySettingTest, TheArchiveIsReadWithTheKeyOfTheSetting) {
  // The archive is encrypted with the key from the setting instead of the default, so reading it
  // proves that the setting is used.
  writeFile(data("egarotsn"), archive("older", "from archive", "abcdefghijklmnop"));
  EXPECT_EQ(dispatch("getItem", Json{"older"}), "string:from archive");
  EXPECT_FALSE(fs::exists(data("egarotsn")));
}

}  // namespace
