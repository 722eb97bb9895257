/*
 * Checks how geocode and reverseGeocode calls are queued and answered, with the search service
 * slowed to half a second on the virtual clock. Valid calls wait in one queue and are sent singly,
 * while malformed ones are refused at once. The tests advance the clock in steps just around that
 * latency and read the results by callback id, so their timing depends on the value set in SetUp.
 */
#include <gtest/gtest.h>

#include "platform/foundation/DeviceNetwork.h"
#include "platform/location/CLWorldMap.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapSearchAPI.h"
#include "tests/harness/TestApp.h"

namespace {
using Json = nlohmann::ordered_json;

class NXMapGeocodeTest : public testing::Test {
 protected:
  void SetUp() override {
    CLWorldMap::resetForTesting();
    AMapSearchAPI::resetForTesting();
    // Set after the reset, so that the reset cannot undo it.
    AMapSearchAPI::setLatency(0.5);
    app_ = std::make_unique<TestApp>(Json{{"Maps", "NXMap"}});
  }
  void TearDown() override {
    app_.reset();
    CLWorldMap::resetForTesting();
    AMapSearchAPI::resetForTesting();
    AMapPrivacyConsent::resetForTesting();
    DeviceNetwork::resetForTesting();
  }
  std::unique_ptr<TestApp> app_;
};
}  // namespace

TEST_F(NXMapGeocodeTest, TheQueueSendsOneRequestAtATime) {
  app_->call("Maps.geocode", {"北京书店", {{"city", "Beijing"}}, "g1"});
  app_->call("Maps.reverseGeocode", {{{"longitude", 116.4046}, {"latitude", 39.9156}}, {}, "g2"});
  app_->call("Maps.geocode", {"Nowhere Plaza", {{"city", "Beijing"}}, "g3"});
  // All three calls were made at time 0. The first answer is due at 0.5, so 0.45 is just too early
  // and 0.55 just enough.
  app_->advance(0.45);
  EXPECT_TRUE(app_->results("g1").empty());
  app_->advance(0.1);
  ASSERT_EQ(app_->results("g1").size(), 1u);
  EXPECT_TRUE(app_->results("g2").empty());  // sent only after the first answer
  const Json first = app_->results("g1")[0];
  EXPECT_EQ(first["status"], 1) << first.dump();
  EXPECT_DOUBLE_EQ(first["message"]["lat"].get<double>(), 39.9162);
  EXPECT_EQ(first["message"]["type"], "gcj02");
  // The second request leaves at about 0.5 and is due at about 1.0; the clock now stands at 1.15.
  // Sent together with the first, it would have been answered before the check above.
  app_->advance(0.6);
  ASSERT_EQ(app_->results("g2").size(), 1u);
  const Json second = app_->results("g2")[0]["message"];
  EXPECT_DOUBLE_EQ(second["lat"].get<double>(), 39.9155);  // the street number's location
  EXPECT_EQ(second["addr"], "12 Lantern Avenue, Dongcheng, Beijing");
  app_->advance(0.6);
  ASSERT_EQ(app_->results("g3").size(), 1u);
  // A place that is not found still gets an answer, with an error code.
  EXPECT_EQ(app_->results("g3")[0]["message"]["code"], -99) << app_->results("g3").dump();
}

TEST_F(NXMapGeocodeTest, ErrorsAndAPointWithoutStreetNumber) {
  app_->call("Maps.reverseGeocode",
             {{{"longitude", 116.4}, {"latitude", 39.9}}, {{"coordType", "wgs84"}}, "w1"});
  app_->call("Maps.geocode", {"", {}, "e1"});
  app_->call("Maps.reverseGeocode", {"116.4,39.9", {}, "e2"});
  // The clock has not moved since these three calls, so they were refused without asking the
  // service.
  EXPECT_EQ(app_->results("w1")[0]["message"]["code"], -3);
  EXPECT_EQ(app_->results("e1")[0]["message"]["code"], -1);
  EXPECT_EQ(app_->results("e2")[0]["message"]["code"], -1);
  // Far from every place: the asked point comes back, not (0, 0).
  app_->call("Maps.reverseGeocode", {{{"longitude", 100.5}, {"latitude", 45.25}}, {}, "r1"});
  app_->advance(0.6);
  ASSERT_EQ(app_->results("r1").size(), 1u);
  EXPECT_EQ(app_->results("r1")[0]["message"]["long"], 100.5);
  EXPECT_EQ(app_->results("r1")[0]["message"]["lat"], 45.25);
  // A failed request does not block the queue.
  DeviceNetwork::setType("none");
  app_->call("Maps.geocode", {"Willow Cafe", {}, "n1"});
  // Lets the request fail while the network is still off; only then is it turned back on for the
  // next one.
  app_->advance(0.6);
  DeviceNetwork::setType("wifi");
  app_->call("Maps.geocode", {"Willow Cafe", {}, "n2"});
  app_->advance(0.6);
  ASSERT_EQ(app_->results("n1").size(), 1u);
  // A network failure has its own code, apart from the -99 of a place that is not found.
  EXPECT_EQ(app_->results("n1")[0]["message"]["code"], 1806) << app_->results("n1").dump();
  ASSERT_EQ(app_->results("n2").size(), 1u);
  EXPECT_EQ(app_->results("n2")[0]["status"], 1);
}
