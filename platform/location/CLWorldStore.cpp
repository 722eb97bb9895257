/*
 * Keeps named places with coordinates in a SQLite file or in memory and finds the one closest to a
 * point. Opening a store runs one transaction that checks the schema version, creates the tables
 * if needed and loads the places from JSON, so a failure leaves nothing half built. Each place is
 * written twice under one id: its text and exact coordinates in `places`, its point in the R-tree
 * `places_box`. A lookup uses the R-tree to narrow the candidates to a box, then measures real
 * distances on the joined rows. The process-wide store is opened on first use and shared by later
 * callers. The SQLite library has to load before any other call into it, which `open` sees to.
 */
#include "platform/location/CLWorldStore.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/SqliteLibrary.h"
#include "platform/location/CLGeodesy.h"
#include "platform/location/CLWorldFixture.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
// The R-tree keeps 32-bit floats, rounded outwards, so it can only preselect; the exact
// coordinates are the REAL columns of `places`.
constexpr const char* kSchemaV1 =
    "CREATE TABLE places(id INTEGER PRIMARY KEY, name TEXT, country TEXT, province TEXT,"
    "  city TEXT, district TEXT, street TEXT, number TEXT, postalCode TEXT, poi TEXT,"
    "  lat REAL NOT NULL, lon REAL NOT NULL);"
    "CREATE VIRTUAL TABLE places_box USING rtree(id, minLat, maxLat, minLon, maxLon);";

// Text columns of `places` after id, in order; the world file's keys of the same names.
constexpr const char* kTextKeys[] = {"name",   "country", "province",   "city", "district",
                                     "street", "number",  "postalCode", "poi"};
// These numbers serve both statements. Parameters count from 1 and the insert has no id, while
// result columns count from 0 and start with the id, so name is 1, poi is 9, latitude 10 and
// longitude 11 in either. A new text column has to shift all of them together.
constexpr int kTextCount = 9;
constexpr int kLatitudeColumn = 10;
constexpr int kLongitudeColumn = 11;

constexpr const char* kInsertPlace =
    "INSERT INTO places(name, country, province, city, district, street, number, postalCode, "
    "poi, lat, lon) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
// A place is a point, so each value is bound once and used as both minimum and maximum.
constexpr const char* kInsertBox = "INSERT INTO places_box VALUES(?1, ?2, ?2, ?3, ?3)";
constexpr const char* kNearby =
    "SELECT p.id, p.name, p.country, p.province, p.city, p.district, p.street, p.number, "
    "p.postalCode, p.poi, p.lat, p.lon FROM places_box b JOIN places p ON p.id = b.id "
    "WHERE b.maxLat >= ?1 AND b.minLat <= ?2 AND b.maxLon >= ?3 AND b.minLon <= ?4";

// Finalizes on every way out of a scope, including early returns. Finalizing a null handle does
// nothing, so a failed prepare needs no special case. Statements must be gone before the
// connection closes, or sqlite3_close refuses with SQLITE_BUSY.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { SqliteLibrary::api().sqlite3_finalize(handle); }
};

// The holder is allocated once and never freed, so no destructor closes the store during process
// exit.
std::unique_ptr<CLWorldStore>& deviceStore() {
  static auto* store = new std::unique_ptr<CLWorldStore>;
  return *store;
}

// The limit is inclusive: with 90, a latitude of 90 or -90 passes and 90.5 fails. A number written
// as a JSON string fails too.
bool validCoordinate(const Json& entry, const char* key, double limit) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_number()) return false;
  const double value = found->get<double>();
  return std::isfinite(value) && std::fabs(value) <= limit;
}

// Keeps an absent value (NULL) apart from an empty string. The type is asked first, because
// reading the text may convert the value.
std::optional<std::string> column(sqlite3_stmt* row, int index) {
  if (SqliteLibrary::api().sqlite3_column_type(row, index) == SQLITE_NULL) return std::nullopt;
  const auto* text =
      reinterpret_cast<const char*>(SqliteLibrary::api().sqlite3_column_text(row, index));
  return std::string(text != nullptr ? text : "");
}

std::string deviceWorldText(const fs::path& worldFile) {
  std::error_code error;
  if (!fs::is_regular_file(worldFile, error)) return CLWorldFixture::text();
  // A failed file_size returns the largest possible value and sets the error, so an unreadable
  // size also falls back to the built-in places.
  if (fs::file_size(worldFile, error) > CLWorldStore::kMaxWorldFileBytes || error) {
    std::fprintf(stderr, "location: %s is over %zu bytes; the built-in places are used\n",
                 worldFile.c_str(), CLWorldStore::kMaxWorldFileBytes);
    return CLWorldFixture::text();
  }
  return AtomicFile::read(worldFile.string()).value_or(CLWorldFixture::text());
}
}  // namespace

std::unique_ptr<CLWorldStore> CLWorldStore::open(const std::string& path,
                                                 std::string_view worldJSON, std::string& error) {
  if (worldJSON.size() > kMaxWorldFileBytes) {
    error = "the world file is too large";
    return nullptr;
  }
  if (path != ":memory:") {
    std::error_code folderError;
    fs::create_directories(fs::path(path).parent_path(), folderError);
  }
  if (SqliteLibrary::load(&error) == nullptr) return nullptr;
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own lock on the connection, so callers must not use one store from
  // two threads at once.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (SqliteLibrary::api().sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails. Its message is copied before the
    // close that invalidates it, and closing null is harmless.
    error = db != nullptr ? SqliteLibrary::api().sqlite3_errmsg(db) : "cannot open the world store";
    SqliteLibrary::api().sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<CLWorldStore> store(new CLWorldStore(db));
  // Set before BEGIN, so that a lock held by another connection is waited for, up to five seconds,
  // instead of failing at once.
  SqliteLibrary::api().sqlite3_busy_timeout(db, 5000);
  // Takes the write lock before the version is read. Of two processes opening the same new file,
  // the second waits and then sees the finished schema rather than seeding it again.
  if (!store->exec("BEGIN IMMEDIATE")) {
    error = store->error_;
    return nullptr;
  }
  const int version = store->userVersion();
  if (version > kSchemaVersion || version < 0 || !store->migrate(version, worldJSON) ||
      !store->exec("COMMIT")) {
    // The message is copied before ROLLBACK, which may itself fail and overwrite `error_`.
    error = version > kSchemaVersion ? "the world store is of a newer version" : store->error_;
    store->exec("ROLLBACK");
    return nullptr;
  }
  return store;
}

CLWorldStore* CLWorldStore::device() {
  auto& store = deviceStore();
  // Only a successful open is remembered; after a failure the next call tries again.
  if (store != nullptr) return store.get();
  const std::string home = NSHomeDirectory();
  const fs::path folder = fs::path(home) / "device";
  std::string error;
  if (home.empty()) {
    store = open(":memory:", CLWorldFixture::text(), error);
  } else {
    const fs::path file = folder / "world.sqlite";
    std::error_code existsError;
    const bool exists = fs::exists(file, existsError);
    // An existing file gets empty text, so the world file is not read again and later edits to it
    // don't reach a store already seeded.
    store = open(file.string(), exists ? "" : deviceWorldText(folder / "world.json"), error);
  }
  if (store == nullptr) std::fprintf(stderr, "location: world store: %s\n", error.c_str());
  return store.get();
}

void CLWorldStore::resetForTesting() {
  // Pointers handed out by `device` dangle after this; the next call to it opens a store afresh.
  deviceStore().reset();
}

CLWorldStore::~CLWorldStore() {
  SqliteLibrary::api().sqlite3_close(db_);
}

bool CLWorldStore::exec(const char* sql) {
  return SqliteLibrary::api().sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK ||
         fail();
}

bool CLWorldStore::fail() {
  error_ = SqliteLibrary::api().sqlite3_errmsg(db_);
  return false;
}

int CLWorldStore::userVersion() {
  Statement statement;
  if (SqliteLibrary::api().sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement.handle,
                                              nullptr) != SQLITE_OK)
    return -1;
  return SqliteLibrary::api().sqlite3_step(statement.handle) == SQLITE_ROW
             ? SqliteLibrary::api().sqlite3_column_int(statement.handle, 0)
             : -1;
}

// Version 0 is a new file: the first schema, then its places. Each later version adds its
// step here, so an older file is brought up to date inside the opening transaction.
bool CLWorldStore::migrate(int from, std::string_view worldJSON) {
  if (from == kSchemaVersion) return true;
  if (!exec(kSchemaV1) || !seed(worldJSON)) return false;
  // The version is stored in the database header and belongs to the transaction, so a rollback
  // takes it back along with the tables.
  const std::string setVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  return exec(setVersion.c_str());
}

bool CLWorldStore::seed(std::string_view worldJSON) {
  // Empty text is no error: the tables are created and stay without places.
  if (worldJSON.empty()) return true;
  const Json world = JSONReader::parse(worldJSON);
  const Json* places = nullptr;
  if (world.is_object() && world.contains("places") && world["places"].is_array())
    places = &world["places"];
  if (places == nullptr) {
    std::fprintf(stderr, "location: the world file has no \"places\" array\n");
    return true;
  }
  Statement place;
  Statement box;
  if (SqliteLibrary::api().sqlite3_prepare_v2(db_, kInsertPlace, -1, &place.handle, nullptr) !=
          SQLITE_OK ||
      SqliteLibrary::api().sqlite3_prepare_v2(db_, kInsertBox, -1, &box.handle, nullptr) !=
          SQLITE_OK) {
    return fail();
  }
  // Counts skipped entries as well, from zero, so the message gives the position in the array: a
  // bad second entry is reported as 1.
  std::size_t index = 0;
  for (const Json& entry : *places) {
    if (!entry.is_object() || !validCoordinate(entry, "lat", 90) ||
        !validCoordinate(entry, "lon", 180)) {
      std::fprintf(stderr, "location: world place %zu skipped: no valid \"lat\" and \"lon\"\n",
                   index);
    } else if (!insertPlace(place.handle, box.handle, entry)) {
      // Unlike a bad entry, a database error ends the seeding and makes `open` roll everything
      // back.
      return false;
    }
    ++index;
  }
  return true;
}

bool CLWorldStore::insertPlace(sqlite3_stmt* place, sqlite3_stmt* box, const Json& entry) {
  SqliteLibrary::api().sqlite3_reset(place);
  // A reset keeps the old bindings. Without clearing them, an entry lacking "phone"-like optional
  // text would inherit the value of the previous place instead of NULL.
  SqliteLibrary::api().sqlite3_clear_bindings(place);
  for (int i = 0; i < kTextCount; ++i) {
    auto found = entry.find(kTextKeys[i]);
    if (found == entry.end() || !found->is_string()) continue;
    const std::string& text = found->get_ref<const std::string&>();
    SqliteLibrary::api().sqlite3_bind_text(place, i + 1, text.data(), static_cast<int>(text.size()),
                                           SQLITE_TRANSIENT);
  }
  const double latitude = entry["lat"].get<double>();
  const double longitude = entry["lon"].get<double>();
  SqliteLibrary::api().sqlite3_bind_double(place, kLatitudeColumn, latitude);
  SqliteLibrary::api().sqlite3_bind_double(place, kLongitudeColumn, longitude);
  if (SqliteLibrary::api().sqlite3_step(place) != SQLITE_DONE) return fail();
  SqliteLibrary::api().sqlite3_reset(box);
  // The rowid is read right after the place is inserted and before the box insert runs, which ties
  // the two rows together by id.
  SqliteLibrary::api().sqlite3_bind_int64(box, 1,
                                          SqliteLibrary::api().sqlite3_last_insert_rowid(db_));
  SqliteLibrary::api().sqlite3_bind_double(box, 2, latitude);
  SqliteLibrary::api().sqlite3_bind_double(box, 3, longitude);
  return SqliteLibrary::api().sqlite3_step(box) == SQLITE_DONE || fail();
}

std::optional<CLWorldStore::Place> CLWorldStore::nearest(double latitude, double longitude,
                                                         double radius) {
  // Written as a negation so that a NaN radius is refused along with negative ones; zero is
  // allowed.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !(radius >= 0)) return std::nullopt;
  Statement query;
  if (SqliteLibrary::api().sqlite3_prepare_v2(db_, kNearby, -1, &query.handle, nullptr) !=
      SQLITE_OK) {
    fail();
    return std::nullopt;
  }
  const double latSpan = CLGeodesy::latitudeSpan(radius);
  const double lonSpan = CLGeodesy::longitudeSpan(radius, latitude);
  SqliteLibrary::api().sqlite3_bind_double(query.handle, 1, latitude - latSpan);
  SqliteLibrary::api().sqlite3_bind_double(query.handle, 2, latitude + latSpan);
  SqliteLibrary::api().sqlite3_bind_double(query.handle, 3, longitude - lonSpan);
  SqliteLibrary::api().sqlite3_bind_double(query.handle, 4, longitude + lonSpan);
  std::optional<Place> best;
  while (SqliteLibrary::api().sqlite3_step(query.handle) == SQLITE_ROW) {
    Place candidate = readPlace(query.handle, latitude, longitude);
    // The box reaches further than the circle: with a radius of 100 m, a place near a corner can
    // be about 141 m away. A place exactly at the radius is kept.
    if (candidate.distance > radius) continue;
    // The strict comparison keeps the first row read when two places are equally far.
    if (!best || candidate.distance < best->distance) best = std::move(candidate);
  }
  return best;
}

CLWorldStore::Place CLWorldStore::readPlace(sqlite3_stmt* row, double latitude,
                                            double longitude) const {
  CLLocation::Fix fix;
  fix.latitude = SqliteLibrary::api().sqlite3_column_double(row, kLatitudeColumn);
  fix.longitude = SqliteLibrary::api().sqlite3_column_double(row, kLongitudeColumn);
  // Filled by position, so the order of the columns in `kNearby` must match the order of the
  // fields. The poi name, column 9, stays outside the placemark.
  CLPlacemark::Fields fields{column(row, 1), column(row, 2), column(row, 3), column(row, 4),
                             column(row, 5), column(row, 6), column(row, 7), column(row, 8)};
  Place place;
  place.placemark = CLPlacemark::make(std::move(fields), CLLocation::make(fix));
  place.poiName = column(row, 9);
  place.distance = CLGeodesy::distance(latitude, longitude, fix.latitude, fix.longitude);
  return place;
}

int CLWorldStore::placeCount() {
  Statement count;
  if (SqliteLibrary::api().sqlite3_prepare_v2(db_, "SELECT count(*) FROM places", -1, &count.handle,
                                              nullptr) != SQLITE_OK)
    return 0;
  return SqliteLibrary::api().sqlite3_step(count.handle) == SQLITE_ROW
             ? SqliteLibrary::api().sqlite3_column_int(count.handle, 0)
             : 0;
}
