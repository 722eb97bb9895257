/*
 * Loads a small made-up town into an in-memory map and checks its searches, paging and stored
 * roads. Text searches by city, circle or box return a page with the matching places and the
 * total, which can be larger than the page. Further tests feed the map partly broken data and a
 * large generated set. Each test opens a map of its own, so nothing carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/location/CLSearchText.h"
#include "platform/location/CLWorldGenerator.h"
#include "platform/location/CLWorldMap.h"
#include "platform/location/CLWorldTown.h"

namespace {
// Uses EXPECT because a function that returns a value cannot use ASSERT, so callers must check for
// null themselves.
std::unique_ptr<CLWorldMap> town() {
  std::string error;
  auto map = CLWorldMap::open(":memory:", CLWorldTown::json().dump(), error);
  EXPECT_NE(map, nullptr) << error;
  return map;
}

// Sorted so that comparisons do not depend on the order of the search. Sorting goes by bytes,
// which puts Chinese names after Latin ones; expected lists must follow that.
std::vector<std::string> names(const CLWorldMap::Page& page) {
  std::vector<std::string> list;
  for (const auto& poi : page.pois) list.push_back(poi.name);
  std::sort(list.begin(), list.end());
  return list;
}
}  // namespace

TEST(CLWorldMapTest, KeywordsMatchCJKCharactersInARowAndOtherWordsByPrefix) {
  auto map = town();
  ASSERT_NE(map, nullptr);
  using Names = std::vector<std::string>;
  // Chinese characters must stand next to each other in the given order, so 京书 is found inside
  // 北京书店 and 书京 is not. Other words match by prefix, without regard to case, accents or order, and
  // all of them must match: "cafe OR park" fails because "or" is a word too. "cafe" also finds
  // names without that word, so more than the name is searched.
  struct Case {
    const char* keyword;
    Names expected;
  } cases[] = {
      {"咖啡", {"咖啡小馆"}},
      {"京书", {"北京书店"}},
      {"书京", {}},
      {"书店", {"北京书店"}},
      {"饭店", {"京华饭店"}},
      {"cafe",
       {"Cafeteria Eastgate", "Granary Cafe", "Heron Coffee House", "Lantern Café", "Willow Cafe",
        "咖啡小馆"}},
      {"CAF",
       {"Cafeteria Eastgate", "Granary Cafe", "Heron Coffee House", "Lantern Café", "Willow Cafe",
        "咖啡小馆"}},
      {"café lant", {"Lantern Café"}},
      {"heron coffee", {"Heron Coffee House"}},
      // Query syntax in a keyword is text, never an operator.
      {"cafe OR park", {}},
      {"\"cafe\" NOT x*", {}},
      {"park)", {"Lantern Park"}},
      {"!!!", {}},
  };
  for (const Case& c : cases) {
    auto page = map->searchInCity(c.keyword, "Beijing", 0, 50);
    EXPECT_EQ(names(page), c.expected)
        << c.keyword << " -> " << CLSearchText::matchExpression(c.keyword);
    EXPECT_EQ(page.total, static_cast<long>(c.expected.size())) << c.keyword;
  }
  // Another city, and any city.
  EXPECT_EQ(names(map->searchInCity("cafe", "Shanghai", 0, 10)), Names{"Heron Pier Cafe"});
  // The six from Beijing and the one from Shanghai.
  EXPECT_EQ(map->searchInCity("cafe", "", 0, 10).total, 7);
}

TEST(CLWorldMapTest, PagesCarryTheTotalEvenPastTheEnd) {
  auto map = town();
  ASSERT_NE(map, nullptr);
  struct Case {
    long offset, limit, total, count;
  } cases[] = {{0, 10, 25, 10}, {20, 10, 25, 5}, {30, 10, 25, 0}, {0, 0, 0, 0}, {-1, 10, 0, 0}};
  for (const Case& c : cases) {
    auto page = map->searchInCity("noodle", "Beijing", c.offset, c.limit);
    EXPECT_EQ(page.total, c.total) << c.offset;
    EXPECT_EQ(page.pois.size(), static_cast<std::size_t>(c.count)) << c.offset;
  }
}

TEST(CLWorldMapTest, AroundIsWithinTheRadiusNearestFirst) {
  auto map = town();
  ASSERT_NE(map, nullptr);
  auto page = map->searchAround("cafe", 39.915, 116.404, 500, 0, 20);
  EXPECT_EQ(page.total, 5);  // the Granary Cafe is 1.1 km away
  ASSERT_EQ(page.pois.size(), 5u);
  EXPECT_TRUE(std::is_sorted(page.pois.begin(), page.pois.end(),
                             [](const auto& a, const auto& b) { return a.distance < b.distance; }));
  EXPECT_EQ(page.pois[0].name, "Lantern Café");
  for (const auto& poi : page.pois) EXPECT_LE(poi.distance, 500);
  // A radius of 2 km takes in the sixth cafe, which the first search left out.
  EXPECT_EQ(map->searchAround("cafe", 39.915, 116.404, 2000, 0, 20).total, 6);
  // A centre that is not a number or a negative radius gives an empty page, not an error.
  EXPECT_EQ(map->searchAround("cafe", NAN, 116.404, 500, 0, 20).total, 0);
  EXPECT_EQ(map->searchAround("cafe", 39.915, 116.404, -1, 0, 20).total, 0);
  // A box given by any two opposite corners.
  auto box = map->searchInBox("cafe", 39.916, 116.402, 39.914, 116.406, 0, 20);
  EXPECT_EQ(names(box),
            (std::vector<std::string>{"Heron Coffee House", "Lantern Café", "咖啡小馆"}));
  // The nearest place with a street number: the park has none.
  auto numbered = map->nearestNumbered(39.9180, 116.3990, 1000);
  ASSERT_TRUE(numbered.has_value());
  EXPECT_NE(numbered->name, "Lantern Park");
  EXPECT_FALSE(numbered->number.empty());
}

TEST(CLWorldMapTest, RoadsAndBusLinesAreStored) {
  auto map = town();
  ASSERT_NE(map, nullptr);
  // These counts come from the town's own data and change with it.
  EXPECT_EQ(map->nodes().size(), 49u);
  auto roads = map->roads();
  EXPECT_EQ(roads.size(), 84u);
  // The flags are bits, so a toll road is found by masking and may carry others.
  EXPECT_EQ(std::count_if(roads.begin(), roads.end(),
                          [](const auto& r) { return r.flags & CLWorldMap::kToll; }),
            4);
  auto lines = map->busLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "Line 5");
  EXPECT_EQ(lines[0].stops.size(), 7u);
  // Entries without coordinates or ends are skipped, not fatal.
  std::string error;
  // The first place has no coordinates and the third is not an object, so one remains. The road's
  // ends are not coordinates and the stops are not a list, so both lists stay empty.
  auto odd = CLWorldMap::open(":memory:",
                              R"({"pois": [{"name": "x"}, {"name": "ok", "lat": 1, "lon": 2}, 7],
          "roads": [{"from": "a", "to": 2}], "buslines": [{"name": "L", "stops": 3}]})",
                              error);
  ASSERT_NE(odd, nullptr) << error;
  // An empty keyword with no city matches every place, unlike "!!!" above, which matches none.
  EXPECT_EQ(odd->searchInCity("", "", 0, 10).total, 1);
  EXPECT_TRUE(odd->roads().empty());
  EXPECT_TRUE(odd->busLines().empty());
}

TEST(CLWorldMapTest, GeneratedPlacesAreSearchableInEveryCityAndInChinese) {
  std::string error;
  // Empty town data is accepted and opens a map without places, so the 4000 counted below all come
  // from the generator.
  auto map = CLWorldMap::open(":memory:", "", error);
  ASSERT_NE(map, nullptr) << error;
  ASSERT_TRUE(CLWorldGenerator::fill(*map, 4000, error)) << error;
  EXPECT_EQ(map->searchInCity("", "", 0, 1).total, 4000);
  EXPECT_EQ(map->searchInCity("", "Beijing", 0, 1).total, 200);
  const long cafes = map->searchInCity("cafe", "", 0, 1).total;
  EXPECT_GT(cafes, 100);
  // Equal totals show that the cafes can be found by either language, not just a part of them in
  // Chinese.
  EXPECT_EQ(map->searchInCity("咖啡馆", "", 0, 1).total, cafes);
  auto around = map->searchAround("", 39.915, 116.404, 5000, 0, 10);
  EXPECT_GT(around.total, 0);
}
