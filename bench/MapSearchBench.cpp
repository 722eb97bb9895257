// Map search on 1,000,000 generated places: an around search (one category keyword, 1 km, 20
// a page) and an in-city search (a word and a category), from the request to the delegate's
// answer through the map SDK stand-in, against the same FTS5 + R-tree SQL through the plain
// sqlite3 C API on the same file (rows read into records, the around side filtered by
// distance and sorted as the service does). 1,000 queries of each kind, ours and plain
// alternating; median and p99 of each side. The store is made once under
// build-bench/mapsearch (tools/world-gen bench makes the same file).
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/location/CLGeodesy.h"
#include "platform/location/CLSearchText.h"
#include "platform/location/CLWorldGenerator.h"
#include "platform/location/CLWorldMap.h"
#include "platform/maps/AMapSearchAPI.h"

namespace fs = std::filesystem;

namespace {
constexpr long kPlaces = 1'000'000;
constexpr int kQueries = 1000;
// In metres, the same unit as CLGeodesy::distance returns to around(), where the two are compared
// directly.
constexpr long kRadius = 1000;
constexpr long kPageSize = 20;

constexpr const char* kCategories[] = {"cafe",     "restaurant", "bank",      "hotel",  "school",
                                       "pharmacy", "park",       "bookstore", "bakery", "cinema"};
constexpr const char* kWords[] = {"amber", "birch",   "cedar",  "dawn", "ember",
                                  "fern",  "granite", "harbor", "iris", "jade"};

// ---- the plain side ----
struct Row {
  long long id;
  std::string name, type, address, city, district, street, number, phone, postcode;
  double latitude, longitude, distance;
};

// The four bounds keep a place whose R-tree box overlaps the query box: its maximum must reach the
// low bound and its minimum must not pass the high one. The unary plus on b.id keeps SQLite from
// using the IN test as a rowid lookup, so the box bounds drive the R-tree and the word match only
// filters what they find.
constexpr const char* kBoxSQL =
    "SELECT p.id, p.name, p.type, p.address, p.city, p.district, p.street, p.number, p.phone, "
    "p.postcode, p.lat, p.lon FROM pois_box b JOIN pois p ON p.id = b.id "
    "WHERE b.maxLat >= ?1 AND b.minLat <= ?2 AND b.maxLon >= ?3 AND b.minLon <= ?4 "
    "AND +b.id IN (SELECT rowid FROM pois_fts WHERE pois_fts MATCH ?5)";
// An empty ?2 switches the city test off. Ties in rank fall back to p.id, so a page has one fixed
// order. The window count is taken before LIMIT, so SQLite must visit every match even though at
// most a page of rows comes back.
constexpr const char* kCitySQL =
    "SELECT p.id, p.name, p.type, p.address, p.city, p.district, p.street, p.number, p.phone, "
    "p.postcode, p.lat, p.lon, count(*) OVER () FROM pois_fts f JOIN pois p ON p.id = f.rowid "
    "WHERE pois_fts MATCH ?1 AND (?2 = '' OR p.city = ?2) ORDER BY f.rank, p.id "
    "LIMIT ?3 OFFSET ?4";

// SQL NULL arrives as a null pointer, which std::string must not be built from, so it becomes an
// empty string. The copy is needed because SQLite's pointer lasts only until the next step, reset
// or finalize.
std::string text(sqlite3_stmt* row, int column) {
  const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  return value != nullptr ? value : "";
}

// The indexes follow the column order that both SELECT lists share, so a change to one list has to
// be made in the other and here. The city query's extra count, column 12, is not read. Distance
// starts at 0 and only around() fills it in.
Row readRow(sqlite3_stmt* row) {
  return {sqlite3_column_int64(row, 0),
          text(row, 1),
          text(row, 2),
          text(row, 3),
          text(row, 4),
          text(row, 5),
          text(row, 6),
          text(row, 7),
          text(row, 8),
          text(row, 9),
          sqlite3_column_double(row, 10),
          sqlite3_column_double(row, 11),
          0};
}

// Holds one read-only connection and both statements, prepared once, so a timed call pays for
// reset, bind and step but not for parsing SQL.
struct Plain {
  sqlite3* db = nullptr;
  sqlite3_stmt* box = nullptr;
  sqlite3_stmt* city = nullptr;

  explicit Plain(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, kBoxSQL, -1, &box, nullptr);
    sqlite3_prepare_v2(db, kCitySQL, -1, &city, nullptr);
  }
  ~Plain() {
    // Statements go before the connection, because sqlite3_close refuses to close while any of
    // them is still open.
    sqlite3_finalize(box);
    sqlite3_finalize(city);
    sqlite3_close(db);
  }
  // Expects an FTS5 match expression, not a raw keyword. Returns the number of rows on the first
  // page, at most kPageSize.
  std::size_t around(const std::string& match, double latitude, double longitude) {
    const double latSpan = CLGeodesy::latitudeSpan(kRadius);
    const double lonSpan = CLGeodesy::longitudeSpan(kRadius, latitude);
    // A statement that has been stepped must be reset before it takes new bindings. Reset keeps
    // the old values, so all five are bound again.
    sqlite3_reset(box);
    sqlite3_bind_double(box, 1, latitude - latSpan);
    sqlite3_bind_double(box, 2, latitude + latSpan);
    sqlite3_bind_double(box, 3, longitude - lonSpan);
    sqlite3_bind_double(box, 4, longitude + lonSpan);
    sqlite3_bind_text(box, 5, match.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<Row> rows;
    while (sqlite3_step(box) == SQLITE_ROW) {
      Row row = readRow(box);
      row.distance = CLGeodesy::distance(latitude, longitude, row.latitude, row.longitude);
      // The box is only a coarse filter: with a 1 km radius its corners lie about 1.41 km from the
      // centre, so places there pass the SQL and are dropped here.
      if (row.distance <= kRadius) rows.push_back(std::move(row));
    }
    // The id breaks ties between equal distances, which keeps the order the same from run to run.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
    });
    // Cutting after the sort keeps the nearest places. The size test matters because resize would
    // pad a shorter list with empty rows, turning 3 matches into 20.
    if (rows.size() > static_cast<std::size_t>(kPageSize)) rows.resize(kPageSize);
    return rows.size();
  }
  // Filtering, order and paging all happen in the SQL, so the rows are only collected. The offset
  // of 0 asks for the first page.
  std::size_t inCity(const std::string& match, const std::string& name) {
    sqlite3_reset(city);
    sqlite3_bind_text(city, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(city, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(city, 3, kPageSize);
    sqlite3_bind_int64(city, 4, 0);
    std::vector<Row> rows;
    while (sqlite3_step(city) == SQLITE_ROW) rows.push_back(readRow(city));
    return rows.size();
  }
};

// ---- our side ----
struct Answers : AMapSearchDelegate {
  long count = 0;
  std::size_t lastSize = 0;
  void onPOISearchDone_response(const Shared<AMapPOISearchBaseRequest>&,
                                const Shared<AMapPOISearchResponse>& response) override {
    ++count;
    lastSize = response->pois.size();
  }
  void AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>&,
                                          const Ref<NSError>& error) override {
    std::fprintf(stderr, "search failed: %ld\n", error->code());
    // A failure counts as an answer too, so the wait in main ends at once instead of running to
    // its time limit.
    ++count;
  }
};

struct Query {
  std::string keyword, city;
  double latitude, longitude;
};

// Each list has a fixed seed, so every run asks the same queries in the same order. Around queries
// use the coordinates and in-city queries use the city name, though both fields are filled in
// either case.
std::vector<Query> queries(bool around) {
  int cityCount = 0;
  const CLWorldGenerator::City* cities = CLWorldGenerator::cities(cityCount);
  std::vector<Query> list;
  unsigned state = around ? 7 : 11;
  // A linear congruential step that wraps at 32 bits. The low 8 bits are dropped because they
  // repeat after short cycles, and the result lies in 0 to 65535. From seed 7 the state becomes
  // 3429651764 and the first draw is 27733.
  auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 8) & 0xFFFF; };
  for (int i = 0; i < kQueries; ++i) {
    const auto& city = cities[next() % cityCount];
    const std::string category = kCategories[next() % std::size(kCategories)];
    const double spread = CLWorldGenerator::kCitySpanDegrees * 0.8;
    // Each draw maps to -0.5 to 0.5, so a point lies at most 0.4 of the city span from the city's
    // coordinates on either axis. Braces evaluate their items left to right, which fixes the order
    // of the draws; parentheses would not.
    list.push_back(
        {around ? category : std::string(kWords[next() % std::size(kWords)]) + " " + category,
         city.name, city.latitude + (next() / 65535.0 - 0.5) * spread,
         city.longitude + (next() / 65535.0 - 0.5) * spread});
  }
  return list;
}

// Takes a copy because it sorts. The list must not be empty. With 1,000 values, 0.5 picks index
// 500 and 0.99 picks index 990; the min keeps a fraction of 1 inside the list.
double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

bool makeStore(const fs::path& file) {
  std::error_code ignored;
  // An existing file is used as it is, so after a change to kPlaces or to the generator it has to
  // be deleted by hand.
  if (fs::exists(file, ignored)) return true;
  std::fprintf(stderr, "making %s (%ld places)...\n", file.c_str(), kPlaces);
  fs::create_directories(file.parent_path(), ignored);
  std::string error;
  auto map = CLWorldMap::open(file.string(), "", error);
  if (map == nullptr || !CLWorldGenerator::fill(*map, kPlaces, error)) {
    std::fprintf(stderr, "map store: %s\n", error.c_str());
    // A partly filled file must not stay, or the next run's exists test would accept it as
    // finished.
    fs::remove(file, ignored);
    return false;
  }
  return true;
}

void report(const char* work, const std::vector<double>& ours, const std::vector<double>& plain) {
  BenchReport::ratio(std::string(work) + " median", percentile(ours, 0.5), percentile(plain, 0.5),
                     "ms", 1.3);
  BenchReport::ratio(std::string(work) + " p99", percentile(ours, 0.99), percentile(plain, 0.99),
                     "ms", 1.5);
}
}  // namespace

int main() {
  // Resolved against the working directory, so the store belongs to the directory the bench is
  // started from.
  const fs::path home = fs::absolute("mapsearch");
  const fs::path file = home / "device" / "map.sqlite";
  if (!makeStore(file)) return 1;
  NSSetHomeDirectory(home.string());
  AMapSearchAPI::updatePrivacyShow_privacyInfo(1, 1);
  AMapSearchAPI::updatePrivacyAgree(1);
  AMapSearchAPI::setLatency(0);
  auto search = objc_new<AMapSearchAPI>();
  auto answers = std::make_shared<Answers>();
  search->setDelegate(answers);
  Plain plain(file.string());

  auto timed = [](auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  };
  // The answer reaches the delegate while the main run loop runs, so this thread has to run it,
  // for at most 10 seconds.
  auto waitForAnswer = [&](long expected) {
    NSRunLoop::main().runUntil([&] { return answers->count >= expected; }, 10);
  };

  std::vector<double> oursAround, plainAround, oursCity, plainCity;
  std::size_t oursRows = 0, plainRows = 0;
  for (const Query& q : queries(true)) {
    auto request = std::make_shared<AMapPOIAroundSearchRequest>();
    request->keywords = q.keyword;
    request->location = AMapGeoPoint{q.latitude, q.longitude};
    request->radius = kRadius;
    // In this SDK offset is the page size, not a number of rows to skip as in kCitySQL.
    request->offset = kPageSize;
    // Read before the search starts, so the target is right however soon the answer comes.
    const long expected = answers->count + 1;
    oursAround.push_back(timed([&] {
      search->AMapPOIAroundSearch(request);
      waitForAnswer(expected);
    }));
    oursRows += answers->lastSize;
    plainAround.push_back(timed([&] {
      // The match expression is built inside the timed part, so the plain side also pays for
      // turning the keyword into a query.
      plainRows += plain.around(CLSearchText::matchExpression(q.keyword), q.latitude, q.longitude);
    }));
  }
  for (const Query& q : queries(false)) {
    auto request = std::make_shared<AMapPOIKeywordsSearchRequest>();
    request->keywords = q.keyword;
    request->city = q.city;
    request->offset = kPageSize;
    const long expected = answers->count + 1;
    oursCity.push_back(timed([&] {
      search->AMapPOIKeywordsSearch(request);
      waitForAnswer(expected);
    }));
    oursRows += answers->lastSize;
    plainCity.push_back(timed(
        [&] { plainRows += plain.inCity(CLSearchText::matchExpression(q.keyword), q.city); }));
  }
  std::printf("rows: ours %zu, plain %zu\n", oursRows, plainRows);
  // Times compare only if both sides did the same work. These are totals over all 2,000 queries,
  // so they reveal a different number of rows, not different rows of equal number. A mismatch also
  // makes the exit code 1.
  if (oursRows != plainRows) std::fprintf(stderr, "the two sides found different rows\n");
  report("map search around 1 km (1M places)", oursAround, plainAround);
  report("map search in city (1M places)", oursCity, plainCity);
  return oursRows == plainRows ? 0 : 1;
}
