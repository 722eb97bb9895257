/*
 * Tests the map SDK's location manager: single requests answered through a completion block, and
 * continuous updates reported to a delegate. Both deliver GCJ-02 coordinates, with an address if
 * one was asked for, and both depend on privacy consent. Each test sets the consent first, then
 * starts a request or updates, injects positions and runs the loop. Results are read from the
 * delegate recorder or from a small struct that stores the block's arguments.
 */
#include "platform/location/GCJ02Transform.h"
#include "platform/maps/AMapLocationManager.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapServices.h"
#include "tests/platform/location/LocationFixture.h"

namespace {
// Records the SDK manager's delegate calls.
class AMapRecorder : public NSObject {
  OBJC_CLASS(AMapRecorder, NSObject);
  void didUpdate(Ref<AMapLocationManager>, Ref<CLLocation> location,
                 Ref<AMapLocationReGeocode> reGeocode) {
    fixes.push_back(location);
    addresses.push_back(reGeocode);
  }
  void didFail(Ref<AMapLocationManager>, Ref<NSError> error) { errors.push_back(error->code()); }
  // The first two lists grow together, so equal indexes belong to the same update. A null address
  // is stored as well, which keeps them aligned.
  std::vector<Ref<CLLocation>> fixes;
  std::vector<Ref<AMapLocationReGeocode>> addresses;
  std::vector<long> errors;
};

class AMapLocationManagerTest : public LocationFixture {
 protected:
  void SetUp() override {
    LocationFixture::SetUp();
    // The base fixture does not reset consent or services, so a choice made by an earlier test has
    // to be cleared here.
    AMapPrivacyConsent::resetForTesting();
    AMapServices::resetForTesting();
    // With the system permission granted up front, a failure in these tests comes from consent or
    // the network.
    DevicePermissions::current().setStatus("location", DevicePermissions::Status::authorized);
    recorder_ = objc_new<AMapRecorder>();
    manager_ = AMapLocationManager::make();
    manager_->setDelegate(recorder_);
  }
  static void consent(bool agree) {
    AMapLocationManager::updatePrivacyShow_privacyInfo(1, 1);
    AMapLocationManager::updatePrivacyAgree(agree ? 1 : 0);
  }
  // Holding the recorder here keeps it alive for the whole test, whether or not the manager owns
  // its delegate.
  Ref<AMapRecorder> recorder_;
  Ref<AMapLocationManager> manager_;
};

// Holds the answer to one request. The count shows whether the block ran at all and whether it ran
// more than once.
struct Single {
  int calls = 0;
  Ref<CLLocation> location;
  Ref<AMapLocationReGeocode> address;
  Ref<NSError> error;
  AMapLocationManager::Completion block() {
    // The block captures this object's address, so the struct must stay in place until the request
    // is answered or dropped.
    return [this](auto l, auto a, auto e) {
      ++calls;
      location = l;
      address = a;
      error = e;
    };
  }
};
}  // namespace

OBJC_IMPLEMENT(AMapRecorder) {
  builder.method<&AMapRecorder::didUpdate>("amapLocationManager:didUpdateLocation:reGeocode:")
      .method<&AMapRecorder::didFail>("amapLocationManager:didFailWithError:");
}

TEST_F(AMapLocationManagerTest, WithoutConsentRequestsAreRefusedAndUpdatesFail) {
  consent(false);
  Single single;
  // A refused single request says so in its return value and its block never runs. Starting
  // updates returns nothing, so there the refusal reaches the delegate as an error.
  EXPECT_FALSE(manager_->requestLocationWithReGeocode_completionBlock(true, single.block()));
  manager_->startUpdatingLocation();
  fix(39.9087, 116.3975);
  loop().runUntilIdle();
  EXPECT_EQ(recorder_->errors, std::vector<long>{AMapLocationErrorLocateFailed});
  EXPECT_TRUE(recorder_->fixes.empty());
  EXPECT_EQ(single.calls, 0);
}

TEST_F(AMapLocationManagerTest, SingleRequestIsGCJ02WithTheReGeocodeAndOneAtATime) {
  consent(true);
  fix(39.9087, 116.3975);
  Single single;
  Single second;
  EXPECT_TRUE(manager_->requestLocationWithReGeocode_completionBlock(true, single.block()));
  // The first request is still waiting because the loop has not run yet, so a second one is turned
  // down and its block stays silent.
  EXPECT_FALSE(manager_->requestLocationWithReGeocode_completionBlock(true, second.block()));
  loop().runUntilIdle();
  ASSERT_EQ(single.calls, 1);
  EXPECT_EQ(second.calls, 0);
  ASSERT_NE(single.location, nullptr);
  EXPECT_NEAR(single.location->latitude(), 39.910103, 1e-6);
  EXPECT_NEAR(single.location->longitude(), 116.403744, 1e-6);
  ASSERT_NE(single.address, nullptr);
  EXPECT_EQ(single.address->fields().POIName, "Lantern Gate Square");
  EXPECT_EQ(single.address->fields().city, "Beijing");
  EXPECT_FALSE(manager_->isUpdatingLocation());
  fix(39.9088, 116.3975);
  EXPECT_EQ(single.calls, 1);  // answered once
}

TEST_F(AMapLocationManagerTest, OfflineReGeocodeFailsTheSingleRequest) {
  consent(true);
  // Only the network is off. The position is still available, so it is the address lookup that
  // fails, and this is reported with its own error code.
  DeviceNetwork::setType("none");
  fix(39.9087, 116.3975);
  Single single;
  EXPECT_TRUE(manager_->requestLocationWithReGeocode_completionBlock(true, single.block()));
  loop().runUntilIdle();
  ASSERT_EQ(single.calls, 1);
  ASSERT_NE(single.error, nullptr);
  EXPECT_EQ(single.error->code(), AMapLocationErrorReGeocodeFailed);
  EXPECT_EQ(single.address, nullptr);
}

TEST_F(AMapLocationManagerTest, ContinuousUpdatesAreGCJ02AndStopWhenAsked) {
  consent(true);
  manager_->setLocatingWithReGeocode(true);
  manager_->startUpdatingLocation();
  loop().runUntilIdle();
  fix(22.5431, 114.0579);
  fix(51.5060, -0.0900);  // outside the rectangle: unchanged
  // The loop is not run between the injected positions and this check: once updates are running, a
  // new position reaches the delegate at once.
  ASSERT_EQ(recorder_->fixes.size(), 2u);
  const auto gcj = GCJ02Transform::fromWGS84(22.5431, 114.0579);
  // Exact equality holds because the same transform produces both sides.
  EXPECT_EQ(recorder_->fixes[0]->latitude(), gcj.latitude);
  EXPECT_EQ(recorder_->fixes[1]->longitude(), -0.0900);
  ASSERT_NE(recorder_->addresses[0], nullptr);
  EXPECT_EQ(recorder_->addresses[0]->fields().district, "Futian");
  manager_->stopUpdatingLocation();
  fix(22.5432, 114.0579);
  EXPECT_EQ(recorder_->fixes.size(), 2u);
}

TEST(AMapServices, TheKeyIsNeverDescribed) {
  AMapServices::sharedServices()->setApiKey("secret-key-123");
  // Looks for the start of the key only, so a description that showed just its first part would
  // fail too.
  EXPECT_EQ(AMapServices::sharedServices()->description().find("secret"), std::string::npos);
  EXPECT_TRUE(AMapServices::sharedServices()->enableHTTPS());
  // This test runs without the fixture, so it has to clear the key from the shared services
  // itself.
  AMapServices::resetForTesting();
}
