/*
 * Drives the location providers and the one-shot helper against simulated permissions, info
 * dictionary, SDK consent and device position. A provider is taken from the manager by name, given
 * a ProviderRecorder as delegate and started; the test then runs the app loop or injects a fix or
 * an error. Outcomes are read from the recorder, from the provider's started state and from the
 * location manager beneath it, so stopping is checked at more than one level. The conditions are
 * set before the start, because the start is what reacts to them.
 */
#include "plugins/location/NXLocationAMap.h"
#include "plugins/location/NXLocationHelper.h"
#include "plugins/location/NXLocationServerManager.h"
#include "plugins/location/NXSystemLocationServer.h"
#include "tests/plugins/location/LocationTestApp.h"

namespace {
// Records what a provider tells its delegate.
class ProviderRecorder : public NSObject {
  OBJC_CLASS(ProviderRecorder, NSObject);
  void didUpdate(Ref<NXLocationServer>, Ref<NSArray> locations, Ref<NXLocationAddress>) {
    // Counts locations, not callbacks: one delivery of two locations adds 2.
    fixes += static_cast<int>(locations->count());
  }
  void didFail(Ref<NXLocationServer>, Ref<NSError> error) {
    // Code and text share one string, so a single comparison checks both, as well as the number of
    // failures.
    failures.push_back(std::to_string(error->code()) + " " + error->localizedDescription());
  }
  int fixes = 0;
  std::vector<std::string> failures;
};

class NXLocationProvidersTest : public LocationTest {};

// The block keeps a pointer to this object, so the object must stay in place until the helper has
// answered or can no longer do so.
struct HelperAnswer {
  int calls = 0;
  nlohmann::ordered_json result;
  Ref<NSError> error;
  NXLocationHelper::Block block() {
    return [this](nlohmann::ordered_json value, Ref<NSError> failure) {
      // Counted rather than flagged, so that a second answer would show.
      ++calls;
      result = std::move(value);
      error = std::move(failure);
    };
  }
};
}  // namespace

// The delegate methods are bound to selector strings, and no compiler check ties those strings to
// the selectors the providers send.
OBJC_IMPLEMENT(ProviderRecorder) {
  builder
      .method<&ProviderRecorder::didUpdate>(
          "amapLocationServer:didUpdateLocations:geocodeCompletion:")
      .method<&ProviderRecorder::didFail>("locationServer:didFailWithError:");
}

TEST_F(NXLocationProvidersTest, FactoryNamesAndLetterCase) {
  // The lookup ignores letter case, while the provider reports its name in lower case.
  auto amap = NXLocationServerManager::getLocationServerPorvider("AMAP");
  ASSERT_NE(std::dynamic_pointer_cast<NXLocationAMap>(amap), nullptr);
  EXPECT_EQ(amap->providerName(), "amap");
  // A null name selects the system provider; an unknown name or a value that is not a string gives
  // null instead of that default.
  auto system = NXLocationServerManager::getLocationServerPorvider(nullptr);
  ASSERT_NE(std::dynamic_pointer_cast<NXSystemLocationServer>(system), nullptr);
  EXPECT_EQ(system->providerName(), "system");
  EXPECT_EQ(NXLocationServerManager::getLocationServerPorvider("baidu"), nullptr);
  EXPECT_EQ(NXLocationServerManager::getLocationServerPorvider(3), nullptr);
  EXPECT_EQ(system->getSupportCoorType("WGS84"), "WGS84");
  EXPECT_EQ(system->getSupportCoorType("gcj02"), std::nullopt);
  EXPECT_EQ(amap->getSupportCoorType(nullptr), "gcj02");
}

TEST_F(NXLocationProvidersTest, BackgroundFlagsComeFromTheInfoDictionary) {
  NXLocationInfo::overrideForTesting(nlohmann::ordered_json{
      {"UIBackgroundModes", {"audio", "location"}}, {"NSLocationAlwaysUsageDescription", "why"}});
  auto server = NXLocationServerManager::getLocationServer();
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(server->allowsBackgroundLocationUpdates);
  EXPECT_EQ(server->locationDescription, 1);
  // The override replaces the whole dictionary, so the usage description is gone too and
  // locationDescription drops to 0. The mode here is a plain string, which does not count:
  // "location" has to be an element of an array.
  NXLocationInfo::overrideForTesting(nlohmann::ordered_json{{"UIBackgroundModes", "location"}});
  server = NXLocationServerManager::getLocationServer();
  EXPECT_FALSE(server->allowsBackgroundLocationUpdates);
  EXPECT_EQ(server->locationDescription, 0);
}

TEST_F(NXLocationProvidersTest, SystemProviderRefusesToStartWhenDenied) {
  DevicePermissions::current().setStatus("location", Status::denied);
  auto server = std::dynamic_pointer_cast<NXSystemLocationServer>(
      NXLocationServerManager::getLocationServerPorvider("system"));
  auto recorder = objc_new<ProviderRecorder>();
  server->setDelegate(recorder);
  server->startLocation(true);
  // The denial is reported within startLocation itself, as the loop is not run before this check.
  EXPECT_EQ(
      recorder->failures,
      std::vector<std::string>{"1 User has explicitly denied authorization for this application"});
  EXPECT_FALSE(server->isStarted());
  EXPECT_FALSE(server->locationManager()->isUpdatingLocation());
}

TEST_F(NXLocationProvidersTest, SDKProviderFallsBackThenStopsOnFailure) {
  allow();
  // The SDK refuses a single request without consent: the provider falls back to continuous
  // updates, which then fail; the failure stops the provider.
  AMapPrivacyConsent::resetForTesting();
  auto server = std::dynamic_pointer_cast<NXLocationAMap>(
      NXLocationServerManager::getLocationServerPorvider("amap"));
  AMapLocationManager::updatePrivacyAgree(0);
  auto recorder = objc_new<ProviderRecorder>();
  server->setDelegate(recorder);
  server->startLocation(false);
  // Must be checked before the loop runs: the fallback is already updating, and its failure only
  // arrives in runUntilIdle.
  EXPECT_TRUE(server->locationManager()->isUpdatingLocation());
  app_->runUntilIdle();
  // One entry only: the refusal of the single request is not passed on to the delegate.
  EXPECT_EQ(recorder->failures, std::vector<std::string>{"2 不能获取到位置"});
  EXPECT_FALSE(server->locationManager()->isUpdatingLocation());
  EXPECT_FALSE(server->isStarted());
}

TEST_F(NXLocationProvidersTest, SDKWatchStopsOnAFailedFix) {
  allow();
  auto server = std::dynamic_pointer_cast<NXLocationAMap>(
      NXLocationServerManager::getLocationServerPorvider("amap"));
  auto recorder = objc_new<ProviderRecorder>();
  server->setDelegate(recorder);
  server->watchLocation = true;
  server->startLocation(true);
  app_->runUntilIdle();
  fix(30, 110);
  EXPECT_EQ(recorder->fixes, 1);
  CLDevicePosition::current().injectError(kCLErrorLocationUnknown);
  EXPECT_EQ(recorder->failures.size(), 1u);
  fix(30.1, 110);
  EXPECT_EQ(recorder->fixes, 1);  // stopped
}

TEST_F(NXLocationProvidersTest, HelperAnswersOnceNilFixOrTimeout) {
  HelperAnswer immediate;
  NXLocationHelper::getLocationTestAuthentication_withReslutBlock(true, immediate.block());
  EXPECT_EQ(immediate.calls, 1);  // not determined: nothing started
  EXPECT_TRUE(immediate.result.is_null());
  EXPECT_TRUE(CLDevicePosition::current().managers().empty());

  allow();
  HelperAnswer first;
  NXLocationHelper::getLocationTestAuthentication_withReslutBlock(true, first.block());
  app_->runUntilIdle();
  EXPECT_EQ(first.calls, 0);
  CLDevicePosition::current().injectLocation({{"lat", 3}, {"lon", 4}, {"accuracy", 20}});
  // Ten seconds also run past the timeout measured below, so a count of 1 shows that the timeout
  // adds no second answer after a fix.
  app_->advance(10);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.result["lat"], 3);
  EXPECT_EQ(first.result["accuracy"], 20);
  EXPECT_EQ(first.result["type"], "wgs84");

  CLDevicePosition::resetForTesting();
  HelperAnswer late;
  NXLocationHelper::getLocationTestAuthentication_withReslutBlock(false, late.block());
  // The two steps bracket the timeout: no answer at 4.9 seconds, one at 5.1. It comes with a null
  // result and no error.
  app_->advance(4.9);
  EXPECT_EQ(late.calls, 0);
  app_->advance(0.2);
  EXPECT_EQ(late.calls, 1);
  EXPECT_TRUE(late.result.is_null());
  EXPECT_EQ(late.error, nullptr);
}
