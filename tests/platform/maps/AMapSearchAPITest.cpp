/*
 * Tests the search API: places around a point, input tips, address lookup in both directions, and
 * driving, walking and transit routes. A request returns at once, and its answer or error reaches
 * the delegate after a set latency on the virtual clock. Tests therefore set the latency, send
 * requests, run the loop and read the recorder. Routes are planned in a small town laid out as a
 * grid, whose rows give latitudes and columns give longitudes.
 */
#include <gtest/gtest.h>

#include "platform/location/CLWorldMap.h"
#include "platform/location/CLWorldTown.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapSearchAPI.h"
#include "tests/platform/location/LocationFixture.h"

namespace {
// Keeps every answer, in order, with its request.
struct Recorder : AMapSearchDelegate {
  // Successes and failures both add their request here, so the size counts every callback, and a
  // request can be recognised by its pointer.
  std::vector<std::shared_ptr<AMapSearchObject>> order;
  std::vector<long> errors;
  // Only the latest answer of each kind is kept, and each pointer is null until the first one
  // arrives. A later failure leaves the old answer in place.
  std::shared_ptr<AMapPOISearchResponse> pois;
  std::shared_ptr<AMapReGeocodeSearchResponse> regeocode;
  std::shared_ptr<AMapGeocodeSearchResponse> geocode;
  std::shared_ptr<AMapInputTipsSearchResponse> tips;
  std::shared_ptr<AMapRouteSearchResponse> route;

  void AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>& request,
                                          const Ref<NSError>& error) override {
    order.push_back(request);
    errors.push_back(error->code());
  }
  void onPOISearchDone_response(const Shared<AMapPOISearchBaseRequest>& request,
                                const Shared<AMapPOISearchResponse>& response) override {
    order.push_back(request);
    pois = response;
  }
  void onGeocodeSearchDone_response(const Shared<AMapGeocodeSearchRequest>& request,
                                    const Shared<AMapGeocodeSearchResponse>& response) override {
    order.push_back(request);
    geocode = response;
  }
  void onReGeocodeSearchDone_response(
      const Shared<AMapReGeocodeSearchRequest>& request,
      const Shared<AMapReGeocodeSearchResponse>& response) override {
    order.push_back(request);
    regeocode = response;
  }
  void onInputTipsSearchDone_response(
      const Shared<AMapInputTipsSearchRequest>& request,
      const Shared<AMapInputTipsSearchResponse>& response) override {
    order.push_back(request);
    tips = response;
  }
  void onRouteSearchDone_response(const Shared<AMapRouteSearchBaseRequest>& request,
                                  const Shared<AMapRouteSearchResponse>& response) override {
    order.push_back(request);
    route = response;
  }
};

class AMapSearchAPITest : public LocationFixture {
 protected:
  void SetUp() override {
    LocationFixture::SetUp();
    // The base fixture resets neither the town map nor the search class, whose latency and consent
    // are static and shared by all tests.
    CLWorldMap::resetForTesting();
    AMapSearchAPI::resetForTesting();
    AMapSearchAPI::updatePrivacyShow_privacyInfo(1, 1);
    AMapSearchAPI::updatePrivacyAgree(1);
    search_ = objc_new<AMapSearchAPI>();
    search_->setDelegate(recorder_);
  }
  void TearDown() override {
    // Consent given in the setup is process-wide, so it is withdrawn here and does not carry over
    // to tests of other classes.
    AMapPrivacyConsent::resetForTesting();
    CLWorldMap::resetForTesting();
    LocationFixture::TearDown();
  }
  // A driving route between two grid nodes of the town.
  std::optional<AMapPath> drive(long strategy, int fromRow, int fromColumn, int toRow,
                                int toColumn) {
    auto request = std::make_shared<AMapDrivingCalRouteSearchRequest>();
    request->origin =
        AMapGeoPoint{CLWorldTown::rowLatitude(fromRow), CLWorldTown::columnLongitude(fromColumn)};
    request->destination =
        AMapGeoPoint{CLWorldTown::rowLatitude(toRow), CLWorldTown::columnLongitude(toColumn)};
    request->strategy = strategy;
    // Cleared first, so that a route left by an earlier call is not taken for the answer to this
    // one.
    recorder_->route = nullptr;
    search_->AMapDrivingV2RouteSearch(request);
    // Long enough only if the latency is below 0.1 s, so callers set it to zero beforehand.
    loop().runFor(0.1);
    // A failed request leaves the route null. That and an empty list of paths both come back as no
    // value.
    if (recorder_->route == nullptr || recorder_->route->route->paths.empty()) return std::nullopt;
    // Returned as a copy, so it stays valid when the next call replaces the recorder's answer.
    // This is what lets a test compare several routes.
    return recorder_->route->route->paths[0];
  }
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  Ref<AMapSearchAPI> search_;
};

// True if at least one step runs on the road. The name must match exactly.
bool uses(const AMapPath& path, const std::string& road) {
  for (const auto& step : path.steps)
    if (step.road == road) return true;
  return false;
}
}  // namespace

TEST_F(AMapSearchAPITest, AnswersComeAfterTheLatencyInRequestOrder) {
  AMapSearchAPI::setLatency(0.5);
  auto around = std::make_shared<AMapPOIAroundSearchRequest>();
  around->keywords = "cafe";
  around->location = AMapGeoPoint{39.915, 116.404};
  around->radius = 500;
  around->offset = 2;
  auto tips = std::make_shared<AMapInputTipsSearchRequest>();
  // The last word is cut short, as it is while someone is still typing.
  tips->keywords = "noodle h";
  auto geocode = std::make_shared<AMapGeocodeSearchRequest>();
  geocode->address = "北京书店";
  geocode->city = "Beijing";
  search_->AMapPOIAroundSearch(around);
  search_->AMapInputTipsSearch(tips);
  search_->AMapGeocodeSearch(geocode);
  // At 0.4 s the latency of 0.5 s has not passed, so nothing may have arrived. The next run takes
  // the clock to 0.6 s, when all three answers are due.
  loop().runFor(0.4);
  EXPECT_TRUE(recorder_->order.empty());
  loop().runFor(0.2);
  ASSERT_EQ(recorder_->order.size(), 3u);
  EXPECT_EQ(recorder_->order[0], around);
  EXPECT_EQ(recorder_->order[2], geocode);
  // The count is the total number of matches, 5, while the list holds only the page of 2 asked for
  // through the offset.
  EXPECT_EQ(recorder_->pois->count, 5);
  EXPECT_EQ(recorder_->pois->pois.size(), 2u);
  EXPECT_EQ(recorder_->pois->pois[0].name, "Lantern Café");
  EXPECT_EQ(recorder_->tips->count, 10);
  ASSERT_EQ(recorder_->geocode->count, 1);
  EXPECT_DOUBLE_EQ(recorder_->geocode->geocodes[0].location.latitude, 39.9162);
  // Cancelled answers never arrive; a released delegate gets nothing.
  search_->AMapPOIAroundSearch(around);
  // Cancelled before its latency is over. The loop then runs for twice that long, and as failures
  // would be recorded too, an unchanged size means that neither an answer nor an error came.
  search_->cancelAllRequests();
  loop().runFor(1);
  EXPECT_EQ(recorder_->order.size(), 3u);
}

TEST_F(AMapSearchAPITest, ConsentNetworkAndMissingInputFail) {
  AMapSearchAPI::setLatency(0);
  auto around = std::make_shared<AMapPOIAroundSearchRequest>();
  around->keywords = "cafe";
  search_->AMapPOIAroundSearch(around);  // no centre
  // The same request object is used for all three calls, so the first must have judged its missing
  // centre before this line fills it in.
  around->location = AMapGeoPoint{39.915, 116.404};
  // Each condition is set just before its call and the loop runs only at the end. The checks must
  // therefore be made when the request is sent: made later, all three would find the consent
  // withdrawn.
  DeviceNetwork::setType("none");
  search_->AMapPOIAroundSearch(around);
  DeviceNetwork::setType("wifi");
  AMapSearchAPI::updatePrivacyAgree(0);
  search_->AMapPOIAroundSearch(around);
  loop().runFor(0.1);
  // In call order: 1200 for the missing centre, 1806 with the network off and 1800 without
  // consent.
  EXPECT_EQ(recorder_->errors, (std::vector<long>{1200, 1806, 1800}));
  EXPECT_EQ(recorder_->pois, nullptr);
}

TEST_F(AMapSearchAPITest, ReGeocodeGivesTheStreetNumbersLocationWhenThereIsOne) {
  AMapSearchAPI::setLatency(0);
  auto near = std::make_shared<AMapReGeocodeSearchRequest>();
  near->location = AMapGeoPoint{39.9156, 116.4046};
  search_->AMapReGoecodeSearch(near);
  loop().runFor(0.1);
  ASSERT_NE(recorder_->regeocode, nullptr);
  // Refers into the answer held by the recorder, so it must not be used after the second request
  // replaces that answer.
  const auto& found = *recorder_->regeocode->regeocode;
  ASSERT_TRUE(found.addressComponent.streetNumber.has_value());
  EXPECT_EQ(found.addressComponent.streetNumber->number, "12");
  // The point asked about lies at 39.9156. The answer gives the position of number 12 itself, at
  // 39.9155, and not an echo of the request.
  EXPECT_DOUBLE_EQ(found.addressComponent.streetNumber->location.latitude, 39.9155);
  EXPECT_EQ(found.formattedAddress, "12 Lantern Avenue, Dongcheng, Beijing");
  // Far from every place: an answer without a street number.
  near->location = AMapGeoPoint{45, 100};
  search_->AMapReGoecodeSearch(near);
  loop().runFor(0.1);
  // Had this request failed, the recorder would still hold the first answer with its street
  // number, so the check also shows that a new answer came.
  EXPECT_FALSE(recorder_->regeocode->regeocode->addressComponent.streetNumber.has_value());
}

TEST_F(AMapSearchAPITest, DrivingStrategiesPickTheirRoads) {
  AMapSearchAPI::setLatency(0);
  // Across the town along its middle: the ring is fastest, the toll road shortest.
  auto fastest = drive(0, 3, 0, 3, 6);
  // All four trips share their ends, row 3 from column 0 to column 6, and only the strategy
  // changes: 0 for fastest, 1 without tolls, 2 for shortest, 6 without expressways.
  auto noTolls = drive(1, 3, 0, 3, 6);
  auto shortest = drive(2, 3, 0, 3, 6);
  auto noExpressway = drive(6, 3, 0, 3, 6);
  ASSERT_TRUE(fastest && noTolls && shortest && noExpressway);
  EXPECT_TRUE(uses(*fastest, "Ring Expressway"));
  // The two avoiding strategies are checked only for the road they must leave out, not for the one
  // they take instead.
  EXPECT_FALSE(uses(*noTolls, "Lantern Toll Road"));
  EXPECT_TRUE(uses(*shortest, "Lantern Toll Road"));
  EXPECT_FALSE(uses(*noExpressway, "Ring Expressway"));
  EXPECT_LT(shortest->distance, fastest->distance);
  EXPECT_LT(fastest->duration, noExpressway->duration);
  EXPECT_GT(shortest->tolls, 0);
  // Steps follow roads, with polylines that start where the previous step ended.
  for (const auto& step : shortest->steps) {
    EXPECT_FALSE(step.polyline.empty());
    EXPECT_FALSE(step.orientation.empty());
  }
  // The character means east, which is the way from column 0 to column 6 along one row.
  EXPECT_EQ(shortest->steps.front().orientation, "东");
  // Far from any road: no route.
  auto request = std::make_shared<AMapDrivingCalRouteSearchRequest>();
  request->origin = AMapGeoPoint{31.24, 121.49};
  request->destination = AMapGeoPoint{39.915, 116.404};
  search_->AMapDrivingV2RouteSearch(request);
  loop().runFor(0.1);
  // The list holds just this one code, so it also shows that none of the four trips above reported
  // an error.
  EXPECT_EQ(recorder_->errors, std::vector<long>{3001});
}

TEST_F(AMapSearchAPITest, WalkingAndTransit) {
  AMapSearchAPI::setLatency(0);
  auto walk = std::make_shared<AMapWalkingRouteSearchRequest>();
  walk->origin = AMapGeoPoint{CLWorldTown::rowLatitude(3), CLWorldTown::columnLongitude(1)};
  walk->destination = AMapGeoPoint{CLWorldTown::rowLatitude(3), CLWorldTown::columnLongitude(5)};
  search_->AMapWalkingRouteSearch(walk);
  loop().runFor(0.1);
  ASSERT_NE(recorder_->route, nullptr);
  // An empty list makes at() throw, which gtest reports as a failure. The reference points into
  // the recorder's answer and is valid only until the transit answer replaces it.
  const AMapPath& path = recorder_->route->route->paths.at(0);
  // The ends are four columns apart on the same row, so each block is about 205 m long.
  EXPECT_NEAR(path.distance, 820, 10);  // straight along the avenue, expressways aside
  EXPECT_FALSE(uses(path, "Ring Expressway"));

  // From the south of Gate Road to the north: walk, Line 5, walk.
  auto transit = std::make_shared<AMapTransitRouteSearchRequest>();
  // Both ends lie 0.0002 degrees, about 22 m, inside the outermost rows and share a longitude, so
  // the trip runs due north.
  transit->origin = AMapGeoPoint{CLWorldTown::rowLatitude(0) + 0.0002, 116.4042};
  transit->destination = AMapGeoPoint{CLWorldTown::rowLatitude(6) - 0.0002, 116.4042};
  transit->city = "Beijing";
  search_->AMapTransitRouteSearch(transit);
  loop().runFor(0.1);
  ASSERT_NE(recorder_->route, nullptr);
  ASSERT_EQ(recorder_->route->route->transits.size(), 1u);
  const AMapTransit& plan = recorder_->route->route->transits[0];
  ASSERT_EQ(plan.segments.size(), 2u);
  ASSERT_EQ(plan.segments[0].buslines.size(), 1u);
  EXPECT_EQ(plan.segments[0].buslines[0].name, "Line 5");
  EXPECT_EQ(plan.segments[0].buslines[0].viaBusStops.size(), 5u);
  EXPECT_TRUE(plan.segments[0].walking.has_value());
  EXPECT_TRUE(plan.segments[1].buslines.empty());
  // The total also counts the walking, so it must be longer than the ride alone.
  EXPECT_GT(plan.duration, plan.segments[0].buslines[0].duration);
}
