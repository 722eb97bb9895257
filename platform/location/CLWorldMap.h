#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The simulated world's map, in SQLite, in GCJ-02 degrees (what the map SDK answers):
// points of interest with a full-text index (`CLSearchText`) and an R-tree of their points,
// the road graph, and bus lines with their stops. A new file is seeded from a map file's JSON
// ({"pois": [{"name", "lat", "lon", "type"?, "address"?, "city"?, "district"?, "street"?,
// "number"?, "phone"?, "postcode"?}], "nodes": [{"id", "lat", "lon"}], "roads": [{"from",
// "to", "name"?, "kind"?: "road" | "toll" | "expressway" | "path", "speed"? (km/h)}],
// "buslines": [{"name", "type"?, "stops": [{"name", "lat", "lon"}]}]}); entries without valid
// coordinates are skipped. Every value is bound; keywords become quoted phrases. One thread
// at a time.
class CLWorldMap {
 public:
  static constexpr std::size_t kMaxMapFileBytes = 32 * 1024 * 1024;
  static constexpr long kMaxPage = 1 << 20;  // "every result" for callers that page themselves

  struct POI {
    std::int64_t id = 0;
    std::string name, type, address, city, district, street, number, phone, postcode;
    double latitude = 0;
    double longitude = 0;
    double distance = 0;  // metres from the asked point, for searches around one
  };
  struct Page {
    long total = 0;
    std::vector<POI> pois;
  };
  // Road kinds as flags of an edge.
  enum : int { kDrivable = 1, kWalkable = 2, kToll = 4, kExpressway = 8 };
  struct Node {
    std::int64_t id = 0;
    double latitude = 0;
    double longitude = 0;
  };
  struct Road {
    std::int64_t from = 0, to = 0;
    std::string name;
    int flags = kDrivable | kWalkable;
    double speed = 30;  // km/h
  };
  struct BusStop {
    std::string name;
    double latitude = 0;
    double longitude = 0;
  };
  struct BusLine {
    std::string name, type;
    std::vector<BusStop> stops;
  };

  static std::unique_ptr<CLWorldMap> open(const std::string& path, std::string_view mapJSON,
                                          std::string& error);
  // The device's map: SANDBOX/device/map.sqlite, seeded when missing from
  // SANDBOX/device/map.json, else from the fixture town; in memory without a sandbox. Main
  // thread. Null when it cannot be opened (the reason went to standard error).
  static CLWorldMap* device();
  static void resetForTesting();

  ~CLWorldMap();
  CLWorldMap(const CLWorldMap&) = delete;
  CLWorldMap& operator=(const CLWorldMap&) = delete;

  // Bulk loading (the bench store): one transaction around many inserts.
  bool begin();
  bool commit();
  bool insertPOI(const POI& poi);

  // Keyword searches; an empty keyword matches every POI, a keyword without words none.
  // In a city (any city when empty), best matches first.
  Page searchInCity(std::string_view keyword, std::string_view city, long offset, long limit);
  // Within `radius` metres of the point, nearest first.
  Page searchAround(std::string_view keyword, double latitude, double longitude, double radius,
                    long offset, long limit);
  // Inside the box of two corners, nearest to its centre first.
  Page searchInBox(std::string_view keyword, double latitude1, double longitude1, double latitude2,
                   double longitude2, long offset, long limit);
  // The POI nearest to the point within `radius` metres that has a street number.
  std::optional<POI> nearestNumbered(double latitude, double longitude, double radius);

  std::vector<Node> nodes();
  std::vector<Road> roads();
  std::vector<BusLine> busLines();
  const std::string& lastError() const { return error_; }

 private:
  explicit CLWorldMap(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  bool fail();
  bool seed(std::string_view mapJSON);
  bool seedRoads(const nlohmann::ordered_json& map);
  bool seedBusLines(const nlohmann::ordered_json& map);
  sqlite3_stmt* prepared(int slot, const char* sql);
  std::vector<POI> boxQuery(std::string_view keyword, double minLatitude, double maxLatitude,
                            double minLongitude, double maxLongitude);

  sqlite3* db_;
  std::string error_;
  sqlite3_stmt* statements_[8] = {};
};
