/*
 * Keeps places, roads and bus lines in one SQLite store and answers searches over them. On first
 * use open() creates the tables and seeds them from JSON in one transaction; later opens find the
 * version mark and skip that. insertPOI() writes a place to three tables under one id: its row,
 * its search words and its box. City searches are ranked and paged in SQL, while around and box
 * searches fetch by box, then measure, sort and slice in memory. Searches share cached statements,
 * so two must not run on one map at once.
 */
#include "platform/location/CLWorldMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/SqliteLibrary.h"
#include "platform/location/CLGeodesy.h"
#include "platform/location/CLSearchText.h"
#include "platform/location/CLWorldTown.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
// The version mark comes last and commits together with the tables and the seed, so a store reads
// as version 1 only when it is complete. The ids of pois, the rowids of pois_fts and the ids of
// pois_box are the same numbers, which the searches join on.
constexpr const char* kSchema =
    "CREATE TABLE pois(id INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT, address TEXT,"
    "  city TEXT, district TEXT, street TEXT, number TEXT, phone TEXT, postcode TEXT,"
    "  lat REAL NOT NULL, lon REAL NOT NULL);"
    "CREATE INDEX pois_city ON pois(city);"
    "CREATE VIRTUAL TABLE pois_fts USING fts5(words, content='',"
    "  tokenize='unicode61 remove_diacritics 2');"
    "CREATE VIRTUAL TABLE pois_box USING rtree(id, minLat, maxLat, minLon, maxLon);"
    "CREATE TABLE road_nodes(id INTEGER PRIMARY KEY, lat REAL NOT NULL, lon REAL NOT NULL);"
    "CREATE TABLE roads(id INTEGER PRIMARY KEY, a INTEGER NOT NULL, b INTEGER NOT NULL,"
    "  name TEXT, flags INTEGER NOT NULL, speed REAL NOT NULL);"
    "CREATE TABLE bus_lines(id INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT);"
    "CREATE TABLE bus_stops(line INTEGER NOT NULL, seq INTEGER NOT NULL, name TEXT,"
    "  lat REAL NOT NULL, lon REAL NOT NULL, PRIMARY KEY(line, seq));"
    "PRAGMA user_version = 1;";

// POI text columns after id, in order; the map file's keys of the same names.
constexpr const char* kTextKeys[] = {"name",   "type",   "address", "city",    "district",
                                     "street", "number", "phone",   "postcode"};
// Must equal the length of kTextKeys and of the field arrays in readPOI(), seed() and insertPOI();
// a larger value would run past their ends.
constexpr int kTextCount = 9;
// Serves two numberings that happen to agree: result columns count from 0 with the id first, and
// insert parameters count from 1 with no id. Nine texts come before the latitude, so it is 10 in
// both.
constexpr int kLatitudeColumn = 10;
constexpr int kLongitudeColumn = 11;
// readPOI() reads by position, so this order is fixed. The columns are numbered 0 to 11, and the
// city searches add their total as column 12.
#define ORVO_POI_COLUMNS                                                               \
  "p.id, p.name, p.type, p.address, p.city, p.district, p.street, p.number, p.phone, " \
  "p.postcode, p.lat, p.lon"

// Each slot belongs to one SQL text. prepared() ignores the text once a slot is filled, so two
// queries sharing a slot would run the first one's SQL.
enum Slot { kInsertPOI, kInsertWords, kInsertBox, kCityWords, kCityAll, kBoxWords, kBoxAll };

constexpr const char* kInsertPOISQL =
    "INSERT INTO pois(name, type, address, city, district, street, number, phone, postcode, "
    "lat, lon) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
constexpr const char* kInsertWordsSQL = "INSERT INTO pois_fts(rowid, words) VALUES(?1, ?2)";
// A place is a point, so the same value fills both ends of each range. The R-tree keeps 32-bit
// bounds rounded outwards, so a box test may admit a place just outside the edge but does not lose
// one inside.
constexpr const char* kInsertBoxSQL = "INSERT INTO pois_box VALUES(?1, ?2, ?2, ?3, ?3)";
// The window count gives the total beside one page of rows.
constexpr const char* kCityWordsSQL =
    "SELECT " ORVO_POI_COLUMNS
    ", count(*) OVER () FROM pois_fts f JOIN pois p ON p.id = f.rowid "
    "WHERE pois_fts MATCH ?1 AND (?2 = '' OR p.city = ?2) ORDER BY f.rank, p.id "
    "LIMIT ?3 OFFSET ?4";
// The test on ?1 keeps the parameter numbers equal to those of the keyword query, so one piece of
// code binds both. It is left unbound, which makes it NULL and the test true.
constexpr const char* kCityAllSQL =
    "SELECT " ORVO_POI_COLUMNS
    ", count(*) OVER () FROM pois p "
    "WHERE ?1 IS NULL AND (?2 = '' OR p.city = ?2) ORDER BY p.id LIMIT ?3 OFFSET ?4";
// The box drives: "+" keeps the id test off the R-tree, which would otherwise look up every
// place the keyword matches one by one (40 times slower on a million places).
constexpr const char* kBoxWordsSQL =
    "SELECT " ORVO_POI_COLUMNS
    " FROM pois_box b JOIN pois p ON p.id = b.id "
    "WHERE b.maxLat >= ?1 AND b.minLat <= ?2 AND b.maxLon >= ?3 AND b.minLon <= ?4 "
    "AND +b.id IN (SELECT rowid FROM pois_fts WHERE pois_fts MATCH ?5)";
// As in the city query, the unbound ?5 is NULL and keeps the numbering the same as with a keyword.
constexpr const char* kBoxAllSQL =
    "SELECT " ORVO_POI_COLUMNS
    " FROM pois_box b JOIN pois p ON p.id = b.id "
    "WHERE b.maxLat >= ?1 AND b.minLat <= ?2 AND b.maxLon >= ?3 AND b.minLon <= ?4 "
    "AND ?5 IS NULL";

// Finalizes on every way out of a scope, and does nothing for a statement that was never prepared.
// It must not be copied, as both copies would finalize one handle.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  ~Statement() { SqliteLibrary::api().sqlite3_finalize(handle); }
};

const SqliteLibrary& sql() {
  return SqliteLibrary::api();
}

std::unique_ptr<CLWorldMap>& deviceMap() {
  // The holder itself is never freed, so no destructor closes the store during program exit; only
  // resetForTesting() does.
  static auto* map = new std::unique_ptr<CLWorldMap>;
  return *map;
}

bool validCoordinate(const Json& entry, const char* key, double limit) {
  auto found = entry.find(key);
  // The type is tested first because converting a string or null to a number would throw.
  if (found == entry.end() || !found->is_number()) return false;
  const double value = found->get<double>();
  return std::isfinite(value) && std::fabs(value) <= limit;
}

// Code that later reads "lat" and "lon" without a test relies on this having passed.
bool validPoint(const Json& entry) {
  return entry.is_object() && validCoordinate(entry, "lat", 90) &&
         validCoordinate(entry, "lon", 180);
}

// Gives an empty string for a missing key and for a value of another type: a house number written
// as 12 instead of "12" reads as empty.
std::string text(const Json& entry, const char* key) {
  auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : "";
}

std::string column(sqlite3_stmt* row, int index) {
  const auto* value = reinterpret_cast<const char*>(sql().sqlite3_column_text(row, index));
  // A NULL column comes back as a null pointer, from which a string cannot be built. The copy is
  // needed because SQLite's text lasts only until the next step or reset.
  return value != nullptr ? value : "";
}

CLWorldMap::POI readPOI(sqlite3_stmt* row) {
  CLWorldMap::POI poi;
  poi.id = sql().sqlite3_column_int64(row, 0);
  std::string* fields[] = {&poi.name,   &poi.type,   &poi.address, &poi.city,    &poi.district,
                           &poi.street, &poi.number, &poi.phone,   &poi.postcode};
  // The texts begin at column 1, since the id takes column 0.
  for (int i = 0; i < kTextCount; ++i) *fields[i] = column(row, i + 1);
  poi.latitude = sql().sqlite3_column_double(row, kLatitudeColumn);
  poi.longitude = sql().sqlite3_column_double(row, kLongitudeColumn);
  return poi;
}

void bindText(sqlite3_stmt* statement, int index, std::string_view value) {
  sql().sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
}

// An unknown or missing kind counts as an ordinary road for both driving and walking.
int roadFlags(const std::string& kind) {
  if (kind == "toll") return CLWorldMap::kDrivable | CLWorldMap::kWalkable | CLWorldMap::kToll;
  if (kind == "expressway") return CLWorldMap::kDrivable | CLWorldMap::kExpressway;
  if (kind == "path") return CLWorldMap::kWalkable;
  return CLWorldMap::kDrivable | CLWorldMap::kWalkable;
}

// The order matters, because expressways and toll roads are drivable too: testing that first would
// give them 30 instead of 80 or 60. A path has none of these flags and gets 5.
double defaultSpeed(int flags) {
  if (flags & CLWorldMap::kExpressway) return 80;
  if (flags & CLWorldMap::kToll) return 60;
  return (flags & CLWorldMap::kDrivable) ? 30 : 5;
}

// One page of a list already in order.
CLWorldMap::Page slice(std::vector<CLWorldMap::POI> all, long offset, long limit) {
  CLWorldMap::Page page;
  // Set before the range test, so a page past the end still reports the total. With 25 places,
  // offset 20 and limit 10, the end is cut from 30 to 25 and five places return.
  page.total = static_cast<long>(all.size());
  if (offset < 0 || limit <= 0 || offset >= page.total) return page;
  const auto begin = all.begin() + offset;
  const auto end = all.begin() + std::min<long>(page.total, offset + limit);
  page.pois.assign(std::make_move_iterator(begin), std::make_move_iterator(end));
  return page;
}

// Falls back to the fixture town when the file is missing, too large or cannot be read.
std::string mapFileText(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return CLWorldTown::json().dump();
  if (fs::file_size(file, error) > CLWorldMap::kMaxMapFileBytes || error) {
    std::fprintf(stderr, "maps: %s is over %zu bytes; the fixture town is used\n", file.c_str(),
                 CLWorldMap::kMaxMapFileBytes);
    return CLWorldTown::json().dump();
  }
  return AtomicFile::read(file.string()).value_or(CLWorldTown::json().dump());
}
}  // namespace

std::unique_ptr<CLWorldMap> CLWorldMap::open(const std::string& path, std::string_view mapJSON,
                                             std::string& error) {
  // Tested before any folder or store is created, so an oversized text leaves nothing behind.
  if (mapJSON.size() > kMaxMapFileBytes) {
    error = "the map file is too large";
    return nullptr;
  }
  if (path != ":memory:") {
    std::error_code folderError;
    fs::create_directories(fs::path(path).parent_path(), folderError);
  }
  // Comes before the first use of sql() in this method, as the calls below go through the loaded
  // library.
  if (SqliteLibrary::load(&error) == nullptr) return nullptr;
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own lock on the connection, so the map must not be used from two
  // threads at once.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sql().sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    error = db != nullptr ? sql().sqlite3_errmsg(db) : "cannot open the map store";
    // A failed open can still hand back a connection that has to be closed; closing null does
    // nothing.
    sql().sqlite3_close(db);
    return nullptr;
  }
  // From here the map owns the connection, and its destructor closes it on each early return.
  std::unique_ptr<CLWorldMap> map(new CLWorldMap(db));
  // Waits up to five seconds for another connection's lock instead of failing at once.
  sql().sqlite3_busy_timeout(db, 5000);
  // Declared after the map, so it is finalized first; SQLite refuses to close a connection that
  // still has an open statement.
  Statement version;
  if (sql().sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version.handle, nullptr) !=
          SQLITE_OK ||
      sql().sqlite3_step(version.handle) != SQLITE_ROW) {
    error = sql().sqlite3_errmsg(db);
    return nullptr;
  }
  // The store is already set up, so the given JSON is ignored.
  if (sql().sqlite3_column_int(version.handle, 0) == 1) return map;
  if (!map->begin() || !map->exec(kSchema) || !map->seed(mapJSON) || !map->commit()) {
    // Copied before the rollback, which would overwrite the message if it failed itself, for
    // example when begin() never got its transaction.
    error = map->error_;
    map->exec("ROLLBACK");
    return nullptr;
  }
  return map;
}

// Opens the store on first use and keeps it. A failed open leaves the holder null, so the next
// call tries again, and callers must expect null.
CLWorldMap* CLWorldMap::device() {
  auto& map = deviceMap();
  if (map != nullptr) return map.get();
  const std::string home = NSHomeDirectory();
  std::string error;
  // Without a home folder the map lives in memory and is lost when it closes.
  if (home.empty()) {
    map = open(":memory:", CLWorldTown::json().dump(), error);
  } else {
    const fs::path folder = fs::path(home) / "device";
    const fs::path file = folder / "map.sqlite";
    std::error_code existsError;
    // The map file is read only while there is no store yet; editing it later does not change an
    // existing map.sqlite.
    map = open(file.string(), fs::exists(file, existsError) ? "" : mapFileText(folder / "map.json"),
               error);
  }
  if (map == nullptr) std::fprintf(stderr, "maps: map store: %s\n", error.c_str());
  return map.get();
}

void CLWorldMap::resetForTesting() {
  // Closes the store, so pointers obtained earlier from device() are no longer valid.
  deviceMap().reset();
}

CLWorldMap::~CLWorldMap() {
  // The kept statements go first, or the close would be refused and the connection would stay
  // open. Unused slots are null, which finalize accepts.
  for (sqlite3_stmt* statement : statements_) sql().sqlite3_finalize(statement);
  sql().sqlite3_close(db_);
}

bool CLWorldMap::exec(const char* text) {
  // Can run several statements in one text, as the schema needs. On failure the right-hand side
  // stores the message and yields false.
  return sql().sqlite3_exec(db_, text, nullptr, nullptr, nullptr) == SQLITE_OK || fail();
}

bool CLWorldMap::fail() {
  // Has to follow the failed call directly, since the next call on this connection may replace the
  // message.
  error_ = sql().sqlite3_errmsg(db_);
  return false;
}

bool CLWorldMap::begin() {
  // Takes the write lock at once, so a competing writer is met here and not halfway through the
  // inserts. Transactions do not nest: a second begin() before commit() fails.
  return exec("BEGIN IMMEDIATE");
}

bool CLWorldMap::commit() {
  return exec("COMMIT");
}

// Statements are prepared once and kept: searches run many times on a store that lives long.
sqlite3_stmt* CLWorldMap::prepared(int slot, const char* text) {
  // A reference into the cache, so preparing fills the slot itself. A failed prepare leaves it
  // null, and the next call tries again.
  sqlite3_stmt*& statement = statements_[slot];
  if (statement == nullptr && sql().sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT,
                                                       &statement, nullptr) != SQLITE_OK) {
    fail();
    return nullptr;
  }
  // A statement that has run cannot be bound again until it is reset. Clearing the bindings makes
  // a parameter the caller leaves out NULL, which the queries without a keyword depend on.
  sql().sqlite3_reset(statement);
  sql().sqlite3_clear_bindings(statement);
  return statement;
}

// Returns false only when the database fails. Unusable entries are skipped, and a text that is not
// an object leaves an empty but valid map.
bool CLWorldMap::seed(std::string_view mapJSON) {
  if (mapJSON.empty()) return true;
  const Json map = JSONReader::parse(mapJSON);
  if (!map.is_object()) {
    std::fprintf(stderr, "maps: the map file is not an object\n");
    return true;
  }
  auto pois = map.find("pois");
  if (pois != map.end() && pois->is_array()) {
    for (const Json& entry : *pois) {
      if (!validPoint(entry) || text(entry, "name").empty()) continue;
      POI poi;
      std::string* fields[] = {&poi.name,   &poi.type,   &poi.address, &poi.city,    &poi.district,
                               &poi.street, &poi.number, &poi.phone,   &poi.postcode};
      // The field pointers follow the order of kTextKeys, so index i names the same column in
      // both.
      for (int i = 0; i < kTextCount; ++i) *fields[i] = text(entry, kTextKeys[i]);
      poi.latitude = entry["lat"].get<double>();
      poi.longitude = entry["lon"].get<double>();
      if (!insertPOI(poi)) return false;
    }
  }
  return seedRoads(map) && seedBusLines(map);
}

bool CLWorldMap::seedRoads(const Json& map) {
  Statement node, road;
  // With REPLACE, a node id that occurs twice keeps the position of its last entry.
  if (sql().sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO road_nodes VALUES(?1, ?2, ?3)", -1,
                               &node.handle, nullptr) != SQLITE_OK ||
      sql().sqlite3_prepare_v2(db_,
                               "INSERT INTO roads(a, b, name, flags, speed) VALUES(?1, ?2, "
                               "?3, ?4, ?5)",
                               -1, &road.handle, nullptr) != SQLITE_OK)
    return fail();
  auto nodes = map.find("nodes");
  // A missing list is treated as an empty one, and the loop keeps the temporary alive until it
  // ends.
  for (const Json& entry : nodes != map.end() && nodes->is_array() ? *nodes : Json::array()) {
    if (!validPoint(entry) || !entry.contains("id") || !entry["id"].is_number_integer()) continue;
    sql().sqlite3_reset(node.handle);
    sql().sqlite3_bind_int64(node.handle, 1, entry["id"].get<std::int64_t>());
    sql().sqlite3_bind_double(node.handle, 2, entry["lat"].get<double>());
    sql().sqlite3_bind_double(node.handle, 3, entry["lon"].get<double>());
    if (sql().sqlite3_step(node.handle) != SQLITE_DONE) return fail();
  }
  auto roads = map.find("roads");
  for (const Json& entry : roads != map.end() && roads->is_array() ? *roads : Json::array()) {
    // The ends are only checked to be integers, so a road may name a node that was skipped above,
    // and roads() can return ends that nodes() lacks.
    if (!entry.is_object() || !entry.contains("from") || !entry["from"].is_number_integer() ||
        !entry.contains("to") || !entry["to"].is_number_integer())
      continue;
    const int flags = roadFlags(text(entry, "kind"));
    auto speed = entry.find("speed");
    // Zero, negative and non-numeric speeds give way to the default for the road's kind, such as 5
    // for a path.
    const bool speedGiven = speed != entry.end() && speed->is_number() &&
                            std::isfinite(speed->get<double>()) && speed->get<double>() > 0;
    sql().sqlite3_reset(road.handle);
    sql().sqlite3_bind_int64(road.handle, 1, entry["from"].get<std::int64_t>());
    sql().sqlite3_bind_int64(road.handle, 2, entry["to"].get<std::int64_t>());
    bindText(road.handle, 3, text(entry, "name"));
    sql().sqlite3_bind_int(road.handle, 4, flags);
    sql().sqlite3_bind_double(road.handle, 5,
                              speedGiven ? speed->get<double>() : defaultSpeed(flags));
    if (sql().sqlite3_step(road.handle) != SQLITE_DONE) return fail();
  }
  return true;
}

bool CLWorldMap::seedBusLines(const Json& map) {
  Statement line, stop;
  if (sql().sqlite3_prepare_v2(db_, "INSERT INTO bus_lines(name, type) VALUES(?1, ?2)", -1,
                               &line.handle, nullptr) != SQLITE_OK ||
      sql().sqlite3_prepare_v2(db_, "INSERT INTO bus_stops VALUES(?1, ?2, ?3, ?4, ?5)", -1,
                               &stop.handle, nullptr) != SQLITE_OK)
    return fail();
  auto lines = map.find("buslines");
  for (const Json& entry : lines != map.end() && lines->is_array() ? *lines : Json::array()) {
    // A line needs a name and a list of stops; without either it is skipped whole.
    if (!entry.is_object() || text(entry, "name").empty() || !entry.contains("stops") ||
        !entry["stops"].is_array())
      continue;
    sql().sqlite3_reset(line.handle);
    bindText(line.handle, 1, text(entry, "name"));
    bindText(line.handle, 2, entry.contains("type") ? text(entry, "type") : "bus");
    if (sql().sqlite3_step(line.handle) != SQLITE_DONE) return fail();
    // Saved before the stops go in, because each of those inserts changes the last row id.
    const std::int64_t id = sql().sqlite3_last_insert_rowid(db_);
    int sequence = 0;
    for (const Json& point : entry["stops"]) {
      if (!validPoint(point)) continue;
      sql().sqlite3_reset(stop.handle);
      sql().sqlite3_bind_int64(stop.handle, 1, id);
      // Counts only the stops that are kept: if the second of three is invalid, the others become
      // 0 and 1, without a gap.
      sql().sqlite3_bind_int(stop.handle, 2, sequence++);
      bindText(stop.handle, 3, text(point, "name"));
      sql().sqlite3_bind_double(stop.handle, 4, point["lat"].get<double>());
      sql().sqlite3_bind_double(stop.handle, 5, point["lon"].get<double>());
      if (sql().sqlite3_step(stop.handle) != SQLITE_DONE) return fail();
    }
  }
  return true;
}

// The id inside the given place is ignored and SQLite assigns one. The three inserts belong
// together, so callers wrap them in begin() and commit(); outside a transaction a failure could
// leave a row that no search finds.
bool CLWorldMap::insertPOI(const POI& poi) {
  sqlite3_stmt* row = prepared(kInsertPOI, kInsertPOISQL);
  sqlite3_stmt* words = prepared(kInsertWords, kInsertWordsSQL);
  sqlite3_stmt* box = prepared(kInsertBox, kInsertBoxSQL);
  if (row == nullptr || words == nullptr || box == nullptr) return false;
  const std::string* fields[] = {&poi.name,   &poi.type,     &poi.address,
                                 &poi.city,   &poi.district, &poi.street,
                                 &poi.number, &poi.phone,    &poi.postcode};
  for (int i = 0; i < kTextCount; ++i) bindText(row, i + 1, *fields[i]);
  sql().sqlite3_bind_double(row, kLatitudeColumn, poi.latitude);
  sql().sqlite3_bind_double(row, kLongitudeColumn, poi.longitude);
  if (sql().sqlite3_step(row) != SQLITE_DONE) return fail();
  // Read before the next two inserts, which may change the last row id.
  const std::int64_t id = sql().sqlite3_last_insert_rowid(db_);
  sql().sqlite3_bind_int64(words, 1, id);
  // Only the name and type can be found by keyword. "Amber Cafe" with type "Cafe 咖啡馆" is indexed
  // as amber, cafe and three single characters.
  bindText(words, 2, CLSearchText::indexText(poi.name + " " + poi.type));
  sql().sqlite3_bind_int64(box, 1, id);
  sql().sqlite3_bind_double(box, 2, poi.latitude);
  sql().sqlite3_bind_double(box, 3, poi.longitude);
  return (sql().sqlite3_step(words) == SQLITE_DONE && sql().sqlite3_step(box) == SQLITE_DONE) ||
         fail();
}

CLWorldMap::Page CLWorldMap::searchInCity(std::string_view keyword, std::string_view city,
                                          long offset, long limit) {
  Page page;
  const std::string match = CLSearchText::matchExpression(keyword);
  // A blank keyword asks for every place, while one with only punctuation, such as "!!", has no
  // words and finds nothing.
  const bool all = keyword.find_first_not_of(" \t\r\n") == std::string_view::npos;
  if ((!all && match.empty()) || offset < 0 || limit <= 0) return page;
  auto run = [&](long from, long count) {
    sqlite3_stmt* query =
        all ? prepared(kCityAll, kCityAllSQL) : prepared(kCityWords, kCityWordsSQL);
    if (query == nullptr) return false;
    if (!all) bindText(query, 1, match);
    bindText(query, 2, city);
    sql().sqlite3_bind_int64(query, 3, count);
    sql().sqlite3_bind_int64(query, 4, from);
    while (sql().sqlite3_step(query) == SQLITE_ROW) {
      page.total = static_cast<long>(sql().sqlite3_column_int64(query, 12));
      // The second run below starts at 0 while the offset is not 0, so it reads the total without
      // adding its row to the page.
      if (from == offset) page.pois.push_back(readPOI(query));
    }
    // Ends the read so the kept statement holds no lock; the rows have already been copied.
    sql().sqlite3_reset(query);
    return true;
  };
  // A page past the end has no row to carry the total: the first row gives it.
  if (run(offset, limit) && page.pois.empty() && offset > 0) run(0, 1);
  return page;
}

// Expects ordered bounds and returns the places in no set order, so both callers sort. A failed
// prepare looks the same as no match.
std::vector<CLWorldMap::POI> CLWorldMap::boxQuery(std::string_view keyword, double minLatitude,
                                                  double maxLatitude, double minLongitude,
                                                  double maxLongitude) {
  std::vector<POI> found;
  const std::string match = CLSearchText::matchExpression(keyword);
  const bool all = keyword.find_first_not_of(" \t\r\n") == std::string_view::npos;
  if (!all && match.empty()) return found;
  sqlite3_stmt* query = all ? prepared(kBoxAll, kBoxAllSQL) : prepared(kBoxWords, kBoxWordsSQL);
  if (query == nullptr) return found;
  sql().sqlite3_bind_double(query, 1, minLatitude);
  sql().sqlite3_bind_double(query, 2, maxLatitude);
  sql().sqlite3_bind_double(query, 3, minLongitude);
  sql().sqlite3_bind_double(query, 4, maxLongitude);
  if (!all) bindText(query, 5, match);
  while (sql().sqlite3_step(query) == SQLITE_ROW) found.push_back(readPOI(query));
  sql().sqlite3_reset(query);
  return found;
}

CLWorldMap::Page CLWorldMap::searchAround(std::string_view keyword, double latitude,
                                          double longitude, double radius, long offset,
                                          long limit) {
  // Written as a negated test so that a NaN radius is refused along with a negative one.
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !(radius >= 0) ||
      !std::isfinite(radius))
    return {};
  const double latSpan = CLGeodesy::latitudeSpan(radius);
  const double lonSpan = CLGeodesy::longitudeSpan(radius, latitude);
  std::vector<POI> found = boxQuery(keyword, latitude - latSpan, latitude + latSpan,
                                    longitude - lonSpan, longitude + lonSpan);
  for (POI& poi : found)
    poi.distance = CLGeodesy::distance(latitude, longitude, poi.latitude, poi.longitude);
  // The box reaches beyond the circle at its corners: with a radius of 100, a place 130 metres
  // away in a corner is fetched and removed here.
  std::erase_if(found, [radius](const POI& poi) { return poi.distance > radius; });
  std::sort(found.begin(), found.end(), [](const POI& a, const POI& b) {
    // The id settles equal distances, so the order is the same on each call and pages neither
    // repeat nor lose a place.
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  });
  return slice(std::move(found), offset, limit);
}

CLWorldMap::Page CLWorldMap::searchInBox(std::string_view keyword, double latitude1,
                                         double longitude1, double latitude2, double longitude2,
                                         long offset, long limit) {
  for (double value : {latitude1, longitude1, latitude2, longitude2})
    if (!std::isfinite(value)) return {};
  std::vector<POI> found =
      boxQuery(keyword, std::min(latitude1, latitude2), std::max(latitude1, latitude2),
               std::min(longitude1, longitude2), std::max(longitude1, longitude2));
  // Places are ranked by distance from the middle of the box, taken as the plain mean of the
  // corners.
  const double centreLatitude = (latitude1 + latitude2) / 2;
  const double centreLongitude = (longitude1 + longitude2) / 2;
  for (POI& poi : found)
    poi.distance =
        CLGeodesy::distance(centreLatitude, centreLongitude, poi.latitude, poi.longitude);
  std::sort(found.begin(), found.end(), [](const POI& a, const POI& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  });
  return slice(std::move(found), offset, limit);
}

std::optional<CLWorldMap::POI> CLWorldMap::nearestNumbered(double latitude, double longitude,
                                                           double radius) {
  // The page comes back nearest first, so the first place with a number is the closest. Only
  // kMaxPage places are examined: if none of them has a number, the answer is empty even when one
  // farther out does.
  Page around = searchAround("", latitude, longitude, radius, 0, kMaxPage);
  for (POI& poi : around.pois)
    if (!poi.number.empty()) return std::move(poi);
  return std::nullopt;
}

std::vector<CLWorldMap::Node> CLWorldMap::nodes() {
  std::vector<Node> list;
  Statement query;
  if (sql().sqlite3_prepare_v2(db_, "SELECT id, lat, lon FROM road_nodes ORDER BY id", -1,
                               &query.handle, nullptr) != SQLITE_OK)
    return list;
  while (sql().sqlite3_step(query.handle) == SQLITE_ROW)
    list.push_back({sql().sqlite3_column_int64(query.handle, 0),
                    sql().sqlite3_column_double(query.handle, 1),
                    sql().sqlite3_column_double(query.handle, 2)});
  return list;
}

std::vector<CLWorldMap::Road> CLWorldMap::roads() {
  std::vector<Road> list;
  Statement query;
  // Sorting by id returns the roads in the order they were inserted.
  if (sql().sqlite3_prepare_v2(db_, "SELECT a, b, name, flags, speed FROM roads ORDER BY id", -1,
                               &query.handle, nullptr) != SQLITE_OK)
    return list;
  while (sql().sqlite3_step(query.handle) == SQLITE_ROW)
    list.push_back({sql().sqlite3_column_int64(query.handle, 0),
                    sql().sqlite3_column_int64(query.handle, 1), column(query.handle, 2),
                    sql().sqlite3_column_int(query.handle, 3),
                    sql().sqlite3_column_double(query.handle, 4)});
  return list;
}

std::vector<CLWorldMap::BusLine> CLWorldMap::busLines() {
  std::vector<BusLine> list;
  Statement query;
  if (sql().sqlite3_prepare_v2(db_,
                               "SELECT l.id, l.name, l.type, s.name, s.lat, s.lon FROM bus_lines "
                               "l JOIN bus_stops s ON s.line = l.id ORDER BY l.id, s.seq",
                               -1, &query.handle, nullptr) != SQLITE_OK)
    return list;
  // Assigned ids start at 1, so the first row always opens a new line.
  std::int64_t current = -1;
  while (sql().sqlite3_step(query.handle) == SQLITE_ROW) {
    const std::int64_t id = sql().sqlite3_column_int64(query.handle, 0);
    // A changed id starts the next line: three rows with id 1 and two with id 2 give two lines,
    // with three and two stops.
    if (id != current) list.push_back({column(query.handle, 1), column(query.handle, 2), {}});
    current = id;
    list.back().stops.push_back({column(query.handle, 3),
                                 sql().sqlite3_column_double(query.handle, 4),
                                 sql().sqlite3_column_double(query.handle, 5)});
  }
  return list;
}
