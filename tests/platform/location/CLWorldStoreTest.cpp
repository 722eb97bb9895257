/*
 * Tests a store of named places kept in an SQLite file and filled from JSON text: which places it
 * accepts, which one it finds nearest to a point, and when it refuses to open. The fixture gives
 * each test an empty folder on disk, with a device subfolder where the store for the device is
 * expected once the home directory points there. Tests open a store through a shared helper and
 * query it. Where the schema version matters, they also read or change the database file directly
 * through sqlite3.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/location/CLGeocoder.h"
#include "platform/location/CLWorldFixture.h"
#include "tests/platform/location/LocationFixture.h"

namespace fs = std::filesystem;

namespace {
class CLWorldStoreTest : public LocationFixture {
 protected:
  void SetUp() override {
    LocationFixture::SetUp();
    // The process id keeps test runs going on at the same time apart. Tests within one process
    // share the name, so leftovers are removed before the folder is made again.
    folder_ = fs::temp_directory_path() / ("orvo-world-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "device");
  }
  void TearDown() override {
    // A home directory set by a test would otherwise outlive it and leave later tests pointing at
    // a deleted folder.
    NSSetHomeDirectory("");
    fs::remove_all(folder_);
    LocationFixture::TearDown();
  }
  std::string path() const { return (folder_ / "world.sqlite").string(); }
  fs::path folder_;
};

// Uses EXPECT because a fatal gtest assertion cannot stand in a function that returns a value. On
// failure the store's own error text is printed and the null pointer is still returned.
std::unique_ptr<CLWorldStore> openWorld(const std::string& path, const std::string& json) {
  std::string error;
  auto store = CLWorldStore::open(path, json, error);
  EXPECT_NE(store, nullptr) << error;
  return store;
}

int userVersion(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
  // -1 means that no row came back. A statement that failed to prepare ends here too, since
  // stepping a null statement does not give SQLITE_ROW.
  const int version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return version;
}
}  // namespace

TEST_F(CLWorldStoreTest, BuiltInPlacesAreTheFixtureFile) {
  const char* fixtures = std::getenv("ORVO_FIXTURES");
  ASSERT_NE(fixtures, nullptr);
  std::ifstream file(std::string(fixtures) + "/location/world.json");
  // The extra parentheses around the first iterator keep C++ from reading this line as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Parsed values are compared instead of raw text, so the two copies may differ in layout but not
  // in content.
  EXPECT_EQ(JSONReader::parse(text), JSONReader::parse(CLWorldFixture::text()));
}

TEST_F(CLWorldStoreTest, NearestPlaceWithinTheRadius) {
  auto store = openWorld(":memory:", CLWorldFixture::text());
  struct Case {
    double lat, lon;
    const char* name;  // nullptr: none in range
  };
  const Case cases[] = {
      {39.9087, 116.3975, "Lantern Gate"},    // on it
      {39.9100, 116.3900, "Lantern Gate"},    // 660 m away; Willow Library is further
      {39.9120, 116.3830, "Willow Library"},  // nearer the other
      {39.9200, 116.3975, nullptr},           // 1.25 km from the nearest
      {51.5061, -0.0905, "Marrow Bridge"},    // west of Greenwich
      {-33.8590, 151.2141, "Tidal Clock"},    // south of the equator
      {0, 0, nullptr},
  };
  for (const Case& c : cases) {
    auto place = store->nearest(c.lat, c.lon, CLGeocoder::kSearchRadius);
    if (c.name == nullptr) {
      EXPECT_FALSE(place) << c.lat << "," << c.lon;
      continue;
    }
    // Fatal, because the next lines dereference the place. One miss therefore ends the test and
    // leaves the remaining cases unchecked.
    ASSERT_TRUE(place) << c.lat << "," << c.lon;
    EXPECT_EQ(place->placemark->fields().name, c.name);
    EXPECT_LE(place->distance, 1000);
  }
}

TEST_F(CLWorldStoreTest, SeedsOnceSkipsBadPlacesAndBindsTexts) {
  // Of the seven entries only the first and last survive. A latitude must be a number, so "10" in
  // quotes is dropped, and 91 and 180.5 lie past the limits of 90 and 180. The first name would
  // end an SQL string early if it were pasted into a statement.
  const std::string world = R"({"places": [
    {"name": "Quote'); DROP TABLE places; --", "lat": 10, "lon": 10},
    {"name": "no latitude", "lon": 10},
    {"name": "text latitude", "lat": "10", "lon": 10},
    {"name": "past the pole", "lat": 91, "lon": 10},
    {"name": "past the antimeridian", "lat": 1, "lon": 180.5},
    "not an object",
    {"name": "kept", "lat": -10, "lon": -170, "country": 5}
  ]})";
  {
    // The inner scope destroys this store before the file is read through another connection and
    // opened again below.
    auto store = openWorld(path(), world);
    EXPECT_EQ(store->placeCount(), 2);
    auto quoted = store->nearest(10, 10, 1);
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->placemark->fields().name, "Quote'); DROP TABLE places; --");
    auto kept = store->nearest(-10, -170, 1);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->placemark->fields().country);  // a number is no text
  }
  EXPECT_EQ(userVersion(path()), CLWorldStore::kSchemaVersion);
  // This world holds eight places, so a count that stays at 2 shows that the new JSON was ignored.
  auto reopened = openWorld(path(), CLWorldFixture::text());
  EXPECT_EQ(reopened->placeCount(), 2);  // an existing store is never seeded again
}

TEST_F(CLWorldStoreTest, RefusesOversizedWorldsAndNewerSchemas) {
  std::string error;
  // One byte over the limit is the smallest size that has to be refused.
  const std::string huge(CLWorldStore::kMaxWorldFileBytes + 1, ' ');
  EXPECT_EQ(CLWorldStore::open(path(), huge, error), nullptr);
  // Creates a valid database file to tamper with. The returned store is a temporary, destroyed at
  // the end of this statement, before the raw connection opens the file.
  openWorld(path(), "{}");
  sqlite3* db = nullptr;
  sqlite3_open(path().c_str(), &db);
  sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(CLWorldStore::open(path(), "", error), nullptr);
  EXPECT_NE(error.find("newer"), std::string::npos);
}

TEST_F(CLWorldStoreTest, DeviceStoreIsSeededFromTheSandboxWorldFile) {
  // The stream is a temporary too, so the JSON is flushed and closed before the store looks for
  // it.
  std::ofstream(folder_ / "device" / "world.json")
      << R"({"places": [{"name": "Sandbox Well", "lat": 5, "lon": 5}]})";
  NSSetHomeDirectory(folder_.string());
  CLWorldStore* store = CLWorldStore::device();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->placeCount(), 1);
  EXPECT_TRUE(fs::exists(folder_ / "device" / "world.sqlite"));
  // The second half needs a device store opened under the changed home, so the first is dropped
  // here and its pointer is not used again.
  CLWorldStore::resetForTesting();
  NSSetHomeDirectory("");
  EXPECT_EQ(CLWorldStore::device()->placeCount(), 8);  // no sandbox: the built-in places
}
