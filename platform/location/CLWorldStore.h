#pragma once

#include <sqlite3.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/location/CLPlacemark.h"

// The simulated world's named places, in SQLite: one row per place and an R-tree of their
// points, so the nearest place is a box look-up and an exact distance over a few rows. A new
// file is seeded from a world file's JSON ({"places": [{"name", "lat", "lon", "country"?,
// "province"?, "city"?, "district"?, "street"?, "number"?, "postalCode"?, "poi"?}]}, WGS-84);
// a place whose coordinates are missing or out of range is skipped with a diagnostic on
// standard error. The schema's version is the file's user_version; later versions add tables
// through `migrate`. Every value is bound; no text becomes SQL. One thread at a time.
class CLWorldStore {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr std::size_t kMaxWorldFileBytes = 8 * 1024 * 1024;

  // The place a reverse geocoder names, with the two texts the map SDK adds.
  struct Place {
    Ref<CLPlacemark> placemark;
    std::optional<std::string> poiName;
    double distance = 0;  // metres from the asked point
  };

  // Opens (creating) the store at `path` (":memory:" for none); a new file is seeded from
  // `worldJSON`. Null with `error` set on failure, a world text past the cap included.
  static std::unique_ptr<CLWorldStore> open(const std::string& path, std::string_view worldJSON,
                                            std::string& error);
  // The device's store: SANDBOX/device/world.sqlite, seeded when missing from
  // SANDBOX/device/world.json, else from the built-in places; in memory without a sandbox.
  // Main thread. Null when it cannot be opened (the reason went to standard error).
  static CLWorldStore* device();
  static void resetForTesting();

  ~CLWorldStore();
  CLWorldStore(const CLWorldStore&) = delete;
  CLWorldStore& operator=(const CLWorldStore&) = delete;

  // The place nearest to the point within `radius` metres, or nullopt.
  std::optional<Place> nearest(double latitude, double longitude, double radius);
  int placeCount();

 private:
  explicit CLWorldStore(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  bool fail();
  int userVersion();
  bool migrate(int from, std::string_view worldJSON);
  bool seed(std::string_view worldJSON);
  bool insertPlace(sqlite3_stmt* place, sqlite3_stmt* box, const nlohmann::ordered_json& entry);
  Place readPlace(sqlite3_stmt* row, double latitude, double longitude) const;

  sqlite3* db_;
  std::string error_;
};
