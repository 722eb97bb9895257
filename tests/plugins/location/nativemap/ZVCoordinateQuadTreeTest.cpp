/*
 * Checks how the quad tree groups the markers inside a map rect into cluster annotations, and how
 * those clusters are numbered and compared. The tree is built from a marker list first and then
 * queried with a rect, a joining distance and a zoom level. The fixtures lie close around one
 * point, so the distance and zoom passed to the query decide whether they join.
 */
#include "plugins/location/nativemap/ZVCoordinateQuadTree.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/location/CLGeodesy.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {
constexpr double kLat = 39.915, kLon = 116.404;

class ZVCoordinateQuadTreeTest : public UIKitFixture {
 protected:
  // The coordinate is stored in both the model and the annotation, and joinCluster marks the
  // marker as one that may be grouped.
  static Ref<ZVAMapMarker> marker(long long id, double lat, double lon) {
    auto model = objc_new<ZVMapMarkerModel>();
    model->_id = id;
    model->coordinate = {lat, lon};
    model->joinCluster = true;
    auto marker = objc_new<ZVAMapMarker>();
    marker->markerModel = model;
    marker->setCoordinate({lat, lon});
    return marker;
  }
  // A rect around the fixture point, `metres` on each side of it.
  static MAMapRect around(double metres) {
    const double span = CLGeodesy::latitudeSpan(metres);
    // Map points grow eastwards and southwards, so the top left corner is the north-west one, and
    // the width and height below come out positive.
    MAMapPoint topLeft = MAMapPointForCoordinate({kLat + span, kLon - span});
    MAMapPoint bottomRight = MAMapPointForCoordinate({kLat - span, kLon + span});
    return {topLeft, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
  }
  // Keeps the members' order, so comparisons also check the order in which they joined.
  static std::vector<long long> ids(const Ref<ZVClusterAnnotation>& cluster) {
    std::vector<long long> list;
    for (const auto& member : cluster->markers()) list.push_back(member->markerModel->_id);
    return list;
  }
  Ref<ZVCoordinateQuadTree> tree_ = objc_new<ZVCoordinateQuadTree>();
};

TEST_F(ZVCoordinateQuadTreeTest, NearMarkersFormOneCountLabelledCluster) {
  const double north = CLGeodesy::latitudeSpan(1);
  tree_->buildTreeWithMarkers(
      {marker(1, kLat, kLon), marker(2, kLat + north, kLon), marker(3, kLat + 0.01, kLon)});
  // The reach is 60 * 2.4 = 144, far more than the 1 metre between the first two markers.
  auto clusters = tree_->clusteredAnnotationsWithinMapRect_withDistance_andZoomLevel(
      around(100), 60 * 2.4, 16);  // 60 points of about 2.4 m at zoom 16
  ASSERT_EQ(clusters.size(), 1u);  // the third marker is outside the rect
  const Ref<ZVClusterAnnotation>& cluster = clusters[0];
  EXPECT_EQ(cluster->count(), 2);
  EXPECT_EQ(ids(cluster), (std::vector<long long>{1, 2}));
  // The cluster sits at the mean of its members, here half a metre north of the first.
  EXPECT_NEAR(cluster->coordinate().latitude, kLat + north / 2, 1e-12);
  EXPECT_EQ(cluster->markerModel->coordinate.latitude, cluster->coordinate().latitude);
  const Ref<ZVMapLabelModel>& label = cluster->markerModel->labelModel;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->content, "2");
  EXPECT_EQ(label->width, 40);
  EXPECT_EQ(label->height, 40);
  // Half of the 40 point side, which makes the label a circle.
  EXPECT_EQ(label->borderRadius, 20);
  EXPECT_EQ(label->fontSize, 16);
  EXPECT_TRUE(label->bgColor->isEqual(
      UIColor::colorWithRed_green_blue_alpha(0x90 / 255.0, 0xA4 / 255.0, 0x85 / 255.0, 1)));
  EXPECT_TRUE(cluster->markerModel->iconPath.empty());
}

TEST_F(ZVCoordinateQuadTreeTest, GridZeroAndZoomNineteenShowEveryMarkerAlone) {
  tree_->buildTreeWithMarkers(
      {marker(1, kLat, kLon), marker(2, kLat, kLon), marker(3, kLat, kLon + 1e-6)});
  // Zero distance turns grouping off at any of these zooms' lower end, 16; at 19 and 20 it is off
  // even with a reach of 1000, which would otherwise take in all three markers.
  for (auto [distance, zoom] : {std::pair{0.0, 16.0}, {1000.0, 19.0}, {1000.0, 20.0}}) {
    auto clusters = tree_->clusteredAnnotationsWithinMapRect_withDistance_andZoomLevel(
        around(50), distance, zoom);
    ASSERT_EQ(clusters.size(), 3u) << distance << " " << zoom;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(clusters[i]->count(), 1);
      // Markers 1 and 2 share a coordinate, yet each keeps its own cluster, in the order they were
      // built.
      EXPECT_EQ(ids(clusters[i]), std::vector<long long>{(long long)(i + 1)});
    }
  }
}

TEST_F(ZVCoordinateQuadTreeTest, NewClustersTakeNewIdsAndEqualOnesCompareEqual) {
  tree_->buildTreeWithMarkers({marker(1, kLat, kLon), marker(2, kLat, kLon + 1e-5)});
  auto first =
      tree_->clusteredAnnotationsWithinMapRect_withDistance_andZoomLevel(around(50), 100, 16);
  auto again =
      tree_->clusteredAnnotationsWithinMapRect_withDistance_andZoomLevel(around(80), 100, 16);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(again.size(), 1u);
  // Each query makes new cluster objects with higher ids, even for the same members. The gap is
  // bounded rather than fixed at 1.
  EXPECT_GT(again[0]->clusterId(), first[0]->clusterId());
  EXPECT_LE(again[0]->clusterId(), first[0]->clusterId() + 10);
  // Equality and hash must not depend on the cluster id, which differs between these two.
  EXPECT_TRUE(again[0]->isEqual(first[0]));
  EXPECT_EQ(again[0]->hash(), first[0]->hash());

  tree_->buildTreeWithMarkers(
      {marker(1, kLat, kLon), marker(2, kLat, kLon + 1e-5), marker(3, kLat, kLon)});
  auto grown =
      tree_->clusteredAnnotationsWithinMapRect_withDistance_andZoomLevel(around(50), 100, 16);
  ASSERT_EQ(grown.size(), 1u);
  // Marker 3 lies exactly on marker 1, but the added member is enough to make the clusters differ.
  EXPECT_FALSE(grown[0]->isEqual(first[0]));
}

TEST_F(ZVCoordinateQuadTreeTest, ClusterIdsStayDistinctAcrossThreads) {
  std::vector<std::vector<long>> made(4);
  std::vector<std::thread> threads;
  for (auto& list : made) {
    // Each thread appends only to its own list, and the outer vector is sized beforehand, so the
    // id source is the only thing the threads compete for.
    threads.emplace_back([&list] {
      for (int i = 0; i < 2000; ++i) {
        auto cluster = objc_new<ZVClusterAnnotation>();
        list.push_back(cluster->clusterId());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<long> all;
  for (const auto& list : made) all.insert(list.begin(), list.end());
  // 4 threads times 2000 clusters; a set drops repeats, so an id given out twice would lower the
  // total.
  EXPECT_EQ(all.size(), 8000u);
  EXPECT_GT(*all.begin(), ZVClusterAnnotation::kInitialClusterId);
}
}  // namespace
