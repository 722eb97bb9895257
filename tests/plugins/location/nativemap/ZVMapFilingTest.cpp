// Marker filing while the main thread keeps posting: run under ThreadSanitizer in CI.
#include <set>

#include "tests/plugins/location/nativemap/ZVMapTestSupport.h"

namespace {

using Json = nlohmann::ordered_json;

// An id's table changes with the round: id 3 gives 4 % 3 = 1 in round 1 and stays plain, but 6 % 3
// = 0 in round 3 and joins a cluster. Its longitude moves with each round too.
Json markerItem(int id, int round) {
  return Json{{"id", id},
              {"latitude", 39.9 + id * 1e-4},
              {"longitude", 116.4 + round * 1e-5},
              {"title", "r" + std::to_string(round)},
              {"joinCluster", (id + round) % 3 == 0}};
}

TEST_F(ZVMapFixture, FilingUnderBackToBackPostsEndsConsistent) {
  constexpr int kIds = 40;
  constexpr int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    Json markers = Json::array();
    // Even rounds file even ids and odd rounds odd ones, starting at round % 4, so consecutive
    // rounds touch different markers.
    for (int id = round % 4; id < kIds; id += 2) markers.push_back(markerItem(id, round));
    ASSERT_EQ(map_->addMarkers({{"markers", markers}, {"clear", round % 10 == 0}})["code"], 0);
    // Reads, removals and moves meet the filing still running on the map queue.
    map_->removeMarkers({{"markerIds", {round % kIds}}});
    // The marker may be absent, being not yet filed or already removed; the move is then skipped.
    if (auto marker = map_->markerForKey(std::to_string((round + 1) % kIds))) {
      map_->translateMarker_block(
          {{"markerId", (round + 1) % kIds}, {"destination", {{"latitude", 1}, {"longitude", 1}}}},
          nullptr);
    }
    // Draining in rounds 0, 7, 14, 21 and 28 alone lets the posts of the rounds between pile up.
    if (round % 7 == 0) app_.runUntilIdle();
  }
  // The tables and the map are compared after a last drain, when the pending filing has finished.
  app_.runUntilIdle();

  std::set<std::string> plain, joined;
  for (const auto& marker : map_->normalMarkerList()) {
    plain.insert(std::to_string(marker->markerModel->_id));
    EXPECT_FALSE(marker->markerModel->joinCluster);
  }
  for (const auto& marker : map_->joinClusterMarkerList()) {
    joined.insert(std::to_string(marker->markerModel->_id));
    EXPECT_TRUE(marker->markerModel->joinCluster);
  }
  for (const auto& key : plain) EXPECT_EQ(joined.count(key), 0u) << key << " is in both tables";
  std::set<std::string> onMap;
  for (const auto& marker : shown()) onMap.insert(std::to_string(marker->markerModel->_id));
  EXPECT_EQ(onMap, plain) << "the map shows exactly the plain markers";
  EXPECT_FALSE(plain.empty());
  EXPECT_FALSE(joined.empty());
}

}  // namespace
