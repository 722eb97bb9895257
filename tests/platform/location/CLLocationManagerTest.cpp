/*
 * Drives location managers and the geocoder with a simulated device and records what their
 * delegates hear. Permissions, position and network type are process-wide, so tests set them first
 * and call reset() where one test needs a second start. Starting updates, permission answers and
 * geocoding report on a later turn of the loop, which the tests run by hand; fixes, headings and
 * errors put in while a manager is updating arrive at once. Many tests therefore check before and
 * after a loop run.
 */
#include "platform/location/CLGeocoder.h"
#include "tests/platform/location/LocationFixture.h"

using Status = DevicePermissions::Status;

namespace {
// Gives each test one manager and one recorder, not yet connected, so a test can choose when the
// delegate's first status notice is sent.
class CLLocationManagerTest : public LocationFixture {
 protected:
  void SetUp() override {
    // Comes first so that the manager is made on top of the state the base fixture sets up.
    LocationFixture::SetUp();
    recorder_ = objc_new<LocationRecorder>();
    manager_ = CLLocationManager::make();
  }
  // Drains the loop so that the starting turn is over before a test puts in its own input. The
  // permission must be set before this call, as the start acts on it.
  void watch() {
    manager_->setDelegate(recorder_);
    manager_->startUpdatingLocation();
    loop().runUntilIdle();
  }
  Ref<LocationRecorder> recorder_;
  Ref<CLLocationManager> manager_;
};
}  // namespace

TEST_F(CLLocationManagerTest, AuthorizationFollowsThePermissionStore) {
  struct Case {
    const char* state;   // manifest "permissions" word
    const char* prompt;  // manifest "prompts" word
    bool always;
    int status;
    long accuracy;
  };
  // The prompt word matters only while the state is notDetermined: a denied or restricted state
  // stays as it is even if the prompt would allow. An authorized state also stays "when in use"
  // although "always" is requested. Limited still counts as authorised, but with reduced accuracy.
  const Case cases[] = {
      {"notDetermined", "allow", false, kCLAuthorizationStatusAuthorizedWhenInUse, 0},
      {"notDetermined", "allow", true, kCLAuthorizationStatusAuthorizedAlways, 0},
      {"notDetermined", "deny", true, kCLAuthorizationStatusDenied, 0},
      {"denied", "allow", false, kCLAuthorizationStatusDenied, 0},
      {"restricted", "allow", true, kCLAuthorizationStatusRestricted, 0},
      {"authorized", "deny", true, kCLAuthorizationStatusAuthorizedWhenInUse, 0},
      {"limited", "allow", false, kCLAuthorizationStatusAuthorizedWhenInUse,
       CLAccuracyAuthorizationReducedAccuracy},
  };
  for (const Case& c : cases) {
    reset();
    DevicePermissions::current().applyJSON(
        {{"permissions", {{"location", c.state}}}, {"prompts", {{"location", c.prompt}}}});
    // Made anew for each row, so that the number of recorded statuses starts from zero.
    auto manager = CLLocationManager::make();
    auto recorder = objc_new<LocationRecorder>();
    manager->setDelegate(recorder);
    if (c.always) {
      manager->requestAlwaysAuthorization();
    } else {
      manager->requestWhenInUseAuthorization();
    }
    loop().runUntilIdle();
    EXPECT_EQ(CLLocationManager::authorizationStatus(), c.status) << c.state << " " << c.prompt;
    EXPECT_EQ(manager->accuracyAuthorization(), c.accuracy) << c.state;
    // Told once when the delegate is set, and once more when a prompt was answered.
    ASSERT_FALSE(recorder->statuses.empty());
    EXPECT_EQ(recorder->statuses.back(), c.status);
    EXPECT_EQ(recorder->statuses.size(), std::string(c.state) == "notDetermined" ? 2u : 1u);
  }
}

TEST_F(CLLocationManagerTest, EveryLiveManagerHearsTheAnswer) {
  auto other = CLLocationManager::make();
  auto otherRecorder = objc_new<LocationRecorder>();
  other->setDelegate(otherRecorder);
  manager_->setDelegate(recorder_);
  // Delivers the first notice to both recorders before the request, so each list starts with the
  // undetermined status.
  loop().runUntilIdle();
  // One manager asks, yet both are told, because the permission belongs to the app and not to a
  // manager.
  manager_->requestWhenInUseAuthorization();
  EXPECT_EQ(CLLocationManager::authorizationStatus(), kCLAuthorizationStatusNotDetermined);
  loop().runUntilIdle();  // the answer comes on a later turn
  EXPECT_EQ(otherRecorder->statuses, (std::vector<int>{kCLAuthorizationStatusNotDetermined,
                                                       kCLAuthorizationStatusAuthorizedWhenInUse}));
  EXPECT_EQ(recorder_->statuses, otherRecorder->statuses);
}

TEST_F(CLLocationManagerTest, StartingGetsTheCurrentFixOnALaterTurn) {
  DevicePermissions::current().setStatus("location", Status::authorized);
  fix(39.9, 116.4);
  manager_->setDelegate(recorder_);
  manager_->startUpdatingLocation();
  EXPECT_TRUE(recorder_->fixes.empty());
  loop().runUntilIdle();
  ASSERT_EQ(recorder_->fixes.size(), 1u);
  EXPECT_EQ(recorder_->fixes[0]->latitude(), 39.9);
  manager_->stopUpdatingLocation();
  fix(39.91, 116.4);
  // Still one: a stopped manager does not hear the new fix.
  EXPECT_EQ(recorder_->fixes.size(), 1u);
  // A fix that arrives before the starting turn is not delivered a second time by it.
  manager_->startUpdatingLocation();
  // Delivered at once, as the manager is already updating. The starting turn is still pending and
  // would make the count 3 if it sent the current position again.
  fix(39.92, 116.4);
  loop().runUntilIdle();
  EXPECT_EQ(recorder_->fixes.size(), 2u);
}

TEST_F(CLLocationManagerTest, DeniedStartFailsAndServicesOffDeliverNothing) {
  DevicePermissions::current().setStatus("location", Status::denied);
  watch();
  // A start without permission gives one error and not silence.
  EXPECT_EQ(recorder_->errors, std::vector<long>{kCLErrorDenied});
  reset();
  DevicePermissions::current().setStatus("location", Status::authorized);
  // Turning services off is separate from the permission, which stays granted here; even so,
  // neither the start nor a new fix delivers a position.
  CLDevicePosition::current().applyJSON({{"location", {{"services", false}}}});
  EXPECT_FALSE(CLLocationManager::locationServicesEnabled());
  auto manager = CLLocationManager::make();
  auto recorder = objc_new<LocationRecorder>();
  manager->setDelegate(recorder);
  manager->startUpdatingLocation();
  fix(1, 1);
  loop().runUntilIdle();
  EXPECT_TRUE(recorder->fixes.empty());
}

TEST_F(CLLocationManagerTest, RouteIsPlayedOnTheClockThroughTheDistanceFilter) {
  DevicePermissions::current().setStatus("location", Status::authorized);
  // The distance is measured from the last delivered fix, not from the previous point. The points
  // at 4.4 m and 8.9 m are held back, 13.3 m passes, 17.8 m is only 4.4 m further on, and 26.7 m
  // passes again.
  manager_->setDistanceFilter(10);
  watch();
  // About 4.4 m between points going north, one second apart; one point is out of range.
  CLDevicePosition::current().applyJSON(
      {{"location",
        {{"route",
          {{{"lat", 39.90000}, {"lon", 116.4}, {"ms", 0}},
           {{"lat", 39.90004}, {"lon", 116.4}, {"ms", 1000}},
           {{"lat", 39.90008}, {"lon", 116.4}, {"ms", 2000}},
           {{"lat", 39.90012}, {"lon", 116.4}, {"ms", 3000}},
           {{"lat", 99}, {"lon", 116.4}, {"ms", 3500}},
           {{"lat", 39.90016}, {"lon", 116.4}, {"ms", 4000}},
           {{"lat", 39.90024}, {"lon", 116.4}, {"ms", 5000}, {"speed", 7.5}}}}}}});
  // Runs past the last point at 5000 ms, so the whole route is played. The point at latitude 99 is
  // dropped because latitude ends at 90.
  loop().runFor(10);
  ASSERT_EQ(recorder_->fixes.size(), 3u);  // at 0 m, 13.3 m and 26.7 m
  EXPECT_EQ(recorder_->fixes[1]->latitude(), 39.90012);
  EXPECT_NEAR(recorder_->fixes[1]->speed(), 4.44, 0.05);  // from the previous point
  EXPECT_NEAR(recorder_->fixes[1]->course(), 0, 1e-6);    // due north
  EXPECT_EQ(recorder_->fixes[2]->speed(), 7.5);           // as given
  EXPECT_EQ(recorder_->fixes[0]->speed(), -1);            // no previous point
}

TEST_F(CLLocationManagerTest, BackgroundPausesUnlessAllowed) {
  DevicePermissions::current().setStatus("location", Status::authorized);
  watch();
  UIApplication::sharedApplication()->simulateEnterBackground();
  fix(10, 10);
  fix(10.1, 10);
  EXPECT_TRUE(recorder_->fixes.empty());
  // Two fixes were held back but the pause is reported once.
  EXPECT_EQ(recorder_->pauses, 1);
  EXPECT_TRUE(manager_->isPaused());
  manager_->setAllowsBackgroundLocationUpdates(true);
  // The next fix after the setting changes ends the pause. The count of 1 shows that the two
  // earlier fixes are not replayed.
  fix(10.2, 10);
  EXPECT_EQ(recorder_->fixes.size(), 1u);
  EXPECT_FALSE(manager_->isPaused());
}

TEST_F(CLLocationManagerTest, InputsReachUpdatingManagers) {
  DevicePermissions::current().setStatus("location", Status::authorized);
  watch();
  // Headings are started separately from positions.
  manager_->startUpdatingHeading();
  CLDevicePosition::current().injectError(kCLErrorLocationUnknown);
  // Headings are brought into the range from 0 to 360, so -90 arrives as 270.
  CLDevicePosition::current().injectHeading(-90);
  // A latitude given as text is refused and not converted, so no fix follows.
  EXPECT_FALSE(CLDevicePosition::current().injectLocation({{"lat", "39"}, {"lon", 116}}));
  EXPECT_EQ(recorder_->errors, std::vector<long>{kCLErrorLocationUnknown});
  EXPECT_EQ(recorder_->headings, std::vector<double>{270});
  EXPECT_TRUE(recorder_->fixes.empty());
}

TEST_F(CLLocationManagerTest, GeocoderAnswersNearestNoneOrOffline) {
  struct Case {
    double lat, lon;
    const char* network;
    long error;  // -1: a placemark
  };
  // The second point is about 2.4 km north of the first, too far for a result. The third repeats
  // the first, so the network alone makes it fail.
  const Case cases[] = {
      {39.9088, 116.3976, "wifi", -1},
      {39.9300, 116.3975, "wifi", kCLErrorGeocodeFoundNoResult},
      {39.9088, 116.3976, "none", kCLErrorNetwork},
  };
  for (const Case& c : cases) {
    DeviceNetwork::setType(c.network);
    auto geocoder = objc_new<CLGeocoder>();
    // The handler captures these locals by reference, so the loop has to run before the iteration
    // ends.
    int calls = 0;
    Ref<NSError> error;
    std::vector<Ref<CLPlacemark>> found;
    geocoder->reverseGeocodeLocation_completionHandler(CLLocation::make({c.lat, c.lon}),
                                                       [&](auto placemarks, auto failure) {
                                                         ++calls;
                                                         found = placemarks;
                                                         error = failure;
                                                       });
    // The handler must not run inside the call itself; after the loop it has run exactly once.
    EXPECT_EQ(calls, 0);
    loop().runUntilIdle();
    EXPECT_EQ(calls, 1);
    if (c.error < 0) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0]->fields().name, "Lantern Gate");
      EXPECT_EQ(error, nullptr);
    } else {
      EXPECT_TRUE(found.empty());
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->code(), c.error);
    }
  }
}
