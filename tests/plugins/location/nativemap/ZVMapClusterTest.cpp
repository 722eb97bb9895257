/*
 * Files markers flagged joinCluster on a live map view and checks how they are grouped, restyled
 * and reported to the page. The fixture sets centre and zoom first, because grouping depends on
 * both. After a pan, zoom or removal the tests drain the app's run loop, then read the result back
 * from the view's annotations, where clusters are told apart by object identity, count and id. The
 * last test follows two clusters further, into their views and the page callbacks for creation and
 * clicks.
 */
#include <gtest/gtest.h>

#include "platform/location/CLGeodesy.h"
#include "plugins/location/nativemap/ZVAnnotationView.h"
#include "plugins/location/nativemap/ZVClusterAnnotation.h"
#include "tests/plugins/location/nativemap/ZVMapTestSupport.h"

namespace {

constexpr double kLat = 39.915, kLon = 116.404;

class ZVMapClusterTest : public ZVMapFixture {
 protected:
  void SetUp() override {
    ZVMapFixture::SetUp();
    view_->setCenterCoordinate_animated({kLat, kLon}, false);
    view_->setZoomLevel(16);
    app_.runUntilIdle();
  }
  static Json joined(long id, double lat, double lon) {
    return {{"id", id}, {"latitude", lat}, {"longitude", lon}, {"joinCluster", true}};
  }
  std::vector<Ref<ZVClusterAnnotation>> clusters() const {
    std::vector<Ref<ZVClusterAnnotation>> found;
    // Clusters come back in the order of the view's annotation list, so a test with several picks
    // by count rather than by position.
    for (const auto& annotation : view_->annotations()) {
      if (auto cluster = std::dynamic_pointer_cast<ZVClusterAnnotation>(annotation)) {
        found.push_back(cluster);
      }
    }
    return found;
  }
  std::vector<long> counts() const {
    std::vector<long> list;
    for (const auto& cluster : clusters()) list.push_back(cluster->count());
    return list;
  }
};

TEST_F(ZVMapClusterTest, JoinedMarkersRegroupOnFilingPansZoomsAndRemoval) {
  const double metre = CLGeodesy::latitudeSpan(1);
  addMarkers({{"markers", {joined(1, kLat, kLon), joined(2, kLat + metre, kLon)}}});
  ASSERT_EQ(counts(), std::vector<long>{2});
  // This reference keeps the first cluster alive after regrouping drops it from the map, so its id
  // can still be compared below.
  const Ref<ZVClusterAnnotation> pair = clusters()[0];
  EXPECT_EQ(pair->markerModel->labelModel->content, "2");

  // A small pan finds the same cluster: the object on the map and its id stay.
  view_->setCenterCoordinate_animated({kLat + 10 * metre, kLon}, false);
  app_.runUntilIdle();
  ASSERT_EQ(clusters().size(), 1u);
  EXPECT_EQ(clusters()[0], pair);

  // With clear off, markers 1 and 2 stay filed and the third joins them. A changed membership
  // shows up as a cluster with a higher id, not as the old one grown.
  addMarkers({{"markers", {joined(3, kLat, kLon)}}, {"clear", false}});
  ASSERT_EQ(counts(), std::vector<long>{3});
  EXPECT_GT(clusters()[0]->clusterId(), pair->clusterId());

  view_->setZoomLevel(19);
  app_.runUntilIdle();
  EXPECT_EQ(counts(), (std::vector<long>{1, 1, 1})) << "two on one spot both show";

  // One degree of latitude is roughly 111 km, far outside the view at this zoom.
  view_->setCenterCoordinate_animated({kLat + 1, kLon}, false);
  app_.runUntilIdle();
  EXPECT_TRUE(clusters().empty()) << "markers out of view are in no cluster";

  // Panning back brings the three clusters again without filing anything, so markers out of view
  // stay filed.
  view_->setCenterCoordinate_animated({kLat, kLon}, false);
  app_.runUntilIdle();
  ASSERT_EQ(clusters().size(), 3u);
  map_->removeMarkers({{"markerIds", {1, 2, 3}}});
  app_.runUntilIdle();
  EXPECT_TRUE(clusters().empty());
}

TEST_F(ZVMapClusterTest, ARestyleItemReachesOnlyTheClusterItNames) {
  addMarkers({{"markers", {joined(1, kLat, kLon), joined(2, kLat, kLon + 1e-5)}}});
  ASSERT_EQ(clusters().size(), 1u);
  const Ref<ZVClusterAnnotation> cluster = clusters()[0];
  // A model takes an item's keys only when it carries a position.
  const auto restyle = [&](long id) {
    return Json{{"clusterId", id},
                {"latitude", cluster->coordinate().latitude},
                {"longitude", cluster->coordinate().longitude},
                {"alpha", 0.5}};
  };
  addMarkers({{"markers", {restyle(cluster->clusterId() + 1000)}}, {"clear", false}});
  EXPECT_EQ(cluster->markerModel->alpha, 1);
  addMarkers({{"markers", {restyle(cluster->clusterId())}}, {"clear", false}});
  EXPECT_EQ(cluster->markerModel->alpha, 0.5);
  EXPECT_EQ(clusters()[0], cluster);
}

}  // namespace

namespace {

TEST_F(ZVMapClusterTest, ClusterViewsAndTapsReachThePageCallbacks) {
  std::vector<Json> created, clicked;
  // With zoomOnClick off, a click on a cluster leaves centre and zoom alone, which the comparisons
  // after the click rely on.
  map_->configMarkerCluster({{"enableDefaultStyle", false}, {"zoomOnClick", false}});
  map_->on_block("markerClusterCreate",
                 [&](const Json& result, bool) { created.push_back(result); });
  map_->on_block("markerClusterClick",
                 [&](const Json& result, bool) { clicked.push_back(result); });
  // At this latitude 1e-5 degrees of longitude is under a metre and 0.0025 about 210 metres, so at
  // zoom 16 markers 1 and 2 share a cluster and 3 stands alone.
  addMarkers(
      {{"markers",
        {joined(1, kLat, kLon), joined(2, kLat, kLon + 1e-5), joined(3, kLat, kLon + 0.0025)}}});
  ASSERT_EQ(clusters().size(), 2u);
  const Ref<ZVClusterAnnotation> pair = clusters()[0]->count() == 2 ? clusters()[0] : clusters()[1];
  const Ref<ZVClusterAnnotation> single = clusters()[0] == pair ? clusters()[1] : clusters()[0];

  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["clusters"][0]["clusterId"], pair->clusterId());
  EXPECT_EQ(created[0]["clusters"][0]["markerIds"], Json::array({1, 2}));

  auto pairView = std::dynamic_pointer_cast<ZVAnnotationView>(view_->viewForAnnotation(pair));
  ASSERT_NE(pairView, nullptr);
  EXPECT_EQ(pairView->reuseIdentifier(), ZVAnnotationView::kClusterReuseIdentifier);
  auto singleView = std::dynamic_pointer_cast<ZVAnnotationView>(view_->viewForAnnotation(single));
  ASSERT_NE(singleView, nullptr);
  EXPECT_EQ(singleView->realAnnotation()->markerModel->_id, 3) << "one marker shows as itself";

  const CLLocationCoordinate2D centre = view_->centerCoordinate();
  const double zoom = view_->zoomLevel();
  pairView->labelClicked();
  app_.runUntilIdle();
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0]["markerIds"], Json::array({1, 2}));
  EXPECT_NEAR(clicked[0]["center"]["latitude"].get<double>(), kLat, 1e-9);
  EXPECT_EQ(view_->centerCoordinate().latitude, centre.latitude);
  EXPECT_EQ(view_->zoomLevel(), zoom);
  EXPECT_TRUE(events("labeltap").empty());

  // A cluster of one behaves as its plain marker: the tap is raised as labeltap with the marker's
  // id and adds no cluster click.
  singleView->labelClicked();
  ASSERT_EQ(events("labeltap").size(), 1u);
  EXPECT_EQ(events("labeltap")[0]["markerId"], 3);
  EXPECT_EQ(clicked.size(), 1u);
}

}  // namespace
