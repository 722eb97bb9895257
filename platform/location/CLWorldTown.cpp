/*
 * Builds the town as one JSON object holding points of interest, grid nodes, roads and bus lines.
 * build() walks the grid row by row, adding each node with its roads to the next column and the
 * next row, then the two bus lines and the list from pois(). Node ids and coordinates come from
 * the CLWorldTown helpers, so nodes, roads and stops agree on them. json() runs the build on its
 * first call and hands out the same object afterwards.
 */
#include "platform/location/CLWorldTown.h"

#include <string>

using Json = nlohmann::ordered_json;

namespace {
// Indexed by grid row, south to north, so it needs kGrid entries. The outer names appear in bus
// stop names, while the roads of those rows are called "Ring Expressway".
constexpr const char* kRowNames[] = {"South Ring",     "Granary Street", "Kite Street",
                                     "Lantern Avenue", "Willow Street",  "Heron Street",
                                     "North Ring"};
constexpr const char* kColumnNames[] = {"West Ring",  "Quill Road", "Marrow Road", "Gate Road",
                                        "Tidal Road", "Bell Road",  "East Ring"};
constexpr int kLast = CLWorldTown::kGrid - 1;

// `number` must not be null; an empty one leaves the address as the street alone, without a
// leading space.
Json poi(const char* name, const char* type, double lat, double lon, const char* street,
         const char* number, const char* city = "Beijing") {
  std::string address = std::string(number) + (*number ? " " : "") + street;
  return {{"name", name},
          {"type", type},
          {"address", address},
          {"city", city},
          {"district", "Dongcheng"},
          {"street", street},
          {"number", number},
          {"phone", "010-6512-0000"},
          {"postcode", "100006"},
          {"lat", lat},
          {"lon", lon}};
}

Json pois() {
  Json list = Json::array({
      poi("Lantern Café", "cafe", 39.9155, 116.4045, "Lantern Avenue", "12"),
      poi("Willow Cafe", "cafe", 39.9165, 116.4030, "Willow Street", "3"),
      poi("Heron Coffee House", "cafe", 39.9140, 116.4060, "Gate Road", "40"),
      poi("咖啡小馆", "cafe 咖啡馆", 39.9150, 116.4052, "Lantern Avenue", "18"),
      poi("Cafeteria Eastgate", "canteen", 39.9135, 116.4025, "Kite Street", "7"),
      poi("Granary Cafe", "cafe", 39.9250, 116.4040, "North Ring", "2"),
      poi("北京书店", "书店 bookstore", 39.9162, 116.4070, "Willow Street", "21"),
      poi("京华饭店", "饭店 restaurant", 39.9128, 116.4012, "Granary Street", "9"),
      poi("Lantern Park", "park", 39.9180, 116.3990, "Willow Street", ""),
      poi("Heron Pier Cafe", "cafe", 31.2400, 121.4900, "Riverside Walk", "5", "Shanghai"),
  });
  // Fills a 5 by 5 block: i % 5 steps the latitude and i / 5 the longitude. For i = 7 this gives
  // "Noodle House 8" at 39.9202, 116.4086, number 107.
  for (int i = 0; i < 25; ++i) {
    const std::string name = "Noodle House " + std::to_string(i + 1);
    const std::string number = std::to_string(100 + i);
    list.push_back(poi(name.c_str(), "restaurant noodles", 39.9190 + (i % 5) * 0.0006,
                       116.4080 + (i / 5) * 0.0006, "Heron Street", number.c_str()));
  }
  return list;
}

// Roads between neighbours: the outer ring is an expressway, the middle of Lantern Avenue a
// slow toll road, everything else a town street. The ring is fastest, the toll road shortest.
Json road(int fromRow, int fromColumn, int toRow, int toColumn) {
  const bool horizontal = fromRow == toRow;
  const bool ring =
      horizontal ? (fromRow == 0 || fromRow == kLast) : (fromColumn == 0 || fromColumn == kLast);
  // With kGrid 7 this is row 3 between columns 1 and 5; the two end pieces of that row stay
  // ordinary "Lantern Avenue" roads.
  const bool toll =
      horizontal && fromRow == CLWorldTown::kGrid / 2 && fromColumn >= 1 && toColumn <= kLast - 1;
  Json entry = {{"from", CLWorldTown::nodeId(fromRow, fromColumn)},
                {"to", CLWorldTown::nodeId(toRow, toColumn)}};
  if (ring) {
    entry["name"] = "Ring Expressway";
    entry["kind"] = "expressway";
  } else if (toll) {
    entry["name"] = "Lantern Toll Road";
    entry["kind"] = "toll";
    entry["speed"] = 40;
  } else {
    entry["name"] = horizontal ? kRowNames[fromRow] : kColumnNames[fromColumn];
    entry["kind"] = "road";
  }
  return entry;
}

Json stop(int row, int column) {
  return {{"name", std::string(kColumnNames[column]) + " & " + kRowNames[row]},
          {"lat", CLWorldTown::rowLatitude(row)},
          {"lon", CLWorldTown::columnLongitude(column)}};
}

Json build() {
  Json nodes = Json::array();
  Json roads = Json::array();
  for (int row = 0; row < CLWorldTown::kGrid; ++row) {
    for (int column = 0; column < CLWorldTown::kGrid; ++column) {
      nodes.push_back({{"id", CLWorldTown::nodeId(row, column)},
                       {"lat", CLWorldTown::rowLatitude(row)},
                       {"lon", CLWorldTown::columnLongitude(column)}});
      // Linking only to the next column and the next row lists each neighbouring pair once: 49
      // nodes and 84 roads.
      if (column < kLast) roads.push_back(road(row, column, row, column + 1));
      if (row < kLast) roads.push_back(road(row, column, row + 1, column));
    }
  }
  Json north = {{"name", "Line 5"}, {"type", "bus"}, {"stops", Json::array()}};
  Json east = {{"name", "Line 9"}, {"type", "bus"}, {"stops", Json::array()}};
  for (int i = 0; i < CLWorldTown::kGrid; ++i) {
    north["stops"].push_back(stop(i, CLWorldTown::kGrid / 2));
    east["stops"].push_back(stop(5, i));
  }
  return {{"pois", pois()},
          {"nodes", std::move(nodes)},
          {"roads", std::move(roads)},
          {"buslines", Json::array({north, east})}};
}
}  // namespace

const Json& CLWorldTown::json() {
  // Built once, even with concurrent first calls, and never freed, so the returned reference stays
  // valid until the process ends.
  static const Json* town = new Json(build());
  return *town;
}
