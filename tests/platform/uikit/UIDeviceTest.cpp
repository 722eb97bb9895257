/*
 * Checks the simulated device: settings read from JSON, the proximity sensor, the accelerometer,
 * and the consent that guards the advertising identifier. The settings are one shared object that
 * the tests change directly, and the device classes consult it when they are asked for something.
 * Sensor input is injected by hand, and its result tells whether it was delivered. Consent answers
 * arrive through the main loop, so those checks have to run the loop before they look.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/ASIdentifierManager.h"
#include "platform/uikit/ATTrackingManager.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIScreen.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/platform/uikit/UIKitTestClasses.h"

namespace {

using Json = nlohmann::ordered_json;

class UIDeviceTest : public UIKitFixture {};

TEST_F(UIDeviceTest, SettingsTakeWellFormedValuesAndIgnoreTheRest) {
  UIDeviceSettings& settings = UIDeviceSettings::current();
  // The top level must be an object; an array is refused as a whole.
  EXPECT_FALSE(settings.applyJSON(Json::array({1})));
  // Fields left out keep their values, which is why the accelerometer is still there below
  // although only proximity is named.
  EXPECT_TRUE(settings.applyJSON(Json::parse(R"({
    "idiom": "pad", "systemVersion": "13.4.1", "osGenerationCode": 1,
    "screen": {"width": 768, "height": 1024, "scale": 2},
    "sensors": {"proximity": false},
    "tracking": {"status": 3, "advertisingIdentifier": "abcdef01-2222-3333-4444-555555555555"}
  })")));
  EXPECT_EQ(UIDevice::currentDevice()->userInterfaceIdiom(), UIUserInterfaceIdiomPad);
  EXPECT_EQ(settings.majorSystemVersion(), 13);
  EXPECT_EQ(settings.osGenerationCode, 1);
  EXPECT_EQ(UIScreen::mainScreen()->bounds(), CGRectMake(0, 0, 768, 1024));
  EXPECT_FALSE(settings.hasProximitySensor);
  EXPECT_TRUE(settings.hasAccelerometer);
  // The identifier was given in lower case and is stored in upper case.
  EXPECT_EQ(settings.advertisingIdentifier, "ABCDEF01-2222-3333-4444-555555555555");

  // Wrong types, out-of-range values and malformed texts count as absent.
  const UIDeviceSettings before = settings;
  // The call still returns true, since each bad field is skipped on its own. The large number is
  // 2^64 - 1, which the parser reads as a valid unsigned integer, so it is turned down for its
  // range and not its type.
  EXPECT_TRUE(settings.applyJSON(Json::parse(R"({
    "idiom": 1, "systemVersion": "beta", "osGenerationCode": 18446744073709551615,
    "screen": {"width": -5, "height": "tall", "scale": 0},
    "sensors": {"proximity": "yes"}, "safeAreaInsets": {"top": -1},
    "tracking": {"status": 7, "answer": -1, "advertisingIdentifier": "not-a-uuid"}
  })")));
  EXPECT_EQ(settings.idiom, before.idiom);
  EXPECT_EQ(settings.systemVersion, before.systemVersion);
  EXPECT_EQ(settings.osGenerationCode, before.osGenerationCode);
  EXPECT_EQ(settings.screenSize, before.screenSize);
  EXPECT_EQ(settings.screenScale, before.screenScale);
  EXPECT_EQ(settings.hasProximitySensor, before.hasProximitySensor);
  EXPECT_EQ(settings.safeAreaInsets, before.safeAreaInsets);
  EXPECT_EQ(settings.trackingStatus, before.trackingStatus);
  EXPECT_EQ(settings.trackingAnswer, before.trackingAnswer);
  EXPECT_EQ(settings.advertisingIdentifier, before.advertisingIdentifier);
}

TEST_F(UIDeviceTest, ProximityMonitoringNeedsTheSensor) {
  struct Case {
    bool sensor;
    bool enabled;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.sensor);
    UIApplication::resetForTesting();
    // Set before monitoring is switched on, because a device without the sensor leaves the switch
    // off. The device is fetched again after the reset for each case.
    UIDeviceSettings::current().hasProximitySensor = c.sensor;
    Ref<UIDevice> device = UIDevice::currentDevice();
    // Goes through the runtime, so the registered selectors are checked along with the rule.
    objc_msgSend<void>(device, sel_registerName("setProximityMonitoringEnabled:"), true);
    EXPECT_EQ(objc_msgSend<bool>(device, sel_registerName("isProximityMonitoringEnabled")),
              c.enabled);
  }
}

TEST_F(UIDeviceTest, InjectedProximityChangePostsOnlyWhileMonitoring) {
  Ref<UIDevice> device = UIDevice::currentDevice();
  std::vector<bool> states;
  // The null object accepts posts from any sender; the block then checks that the sender is the
  // device.
  Ref<NSObject> token = NSNotificationCenter::defaultCenter().addObserverForName(
      UIDeviceProximityStateDidChangeNotification, nullptr, [&](const Ref<NSNotification>& note) {
        EXPECT_EQ(note->object(), device);
        // The state is read back from the device, which shows that it has changed by the time the
        // notification goes out.
        states.push_back(UIDevice::currentDevice()->proximityState());
      });

  EXPECT_FALSE(device->injectProximityState(true));  // not monitoring: the sensor is off
  EXPECT_FALSE(device->proximityState());
  // The value injected while monitoring was off was remembered and shows now, but switching on
  // posts nothing.
  device->setProximityMonitoringEnabled(true);
  EXPECT_TRUE(device->proximityState());             // something was already near
  EXPECT_FALSE(device->injectProximityState(true));  // no change
  EXPECT_TRUE(device->injectProximityState(false));
  EXPECT_TRUE(device->injectProximityState(true));
  device->setProximityMonitoringEnabled(false);
  EXPECT_FALSE(device->injectProximityState(false));
  // Only the two real changes made while monitoring were posted; the refused and repeated ones
  // left no entry.
  EXPECT_EQ(states, (std::vector<bool>{false, true}));
  // The block refers to local variables, so it must not outlive this test.
  NSNotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(UIDeviceTest, AccelerometerDeliversOnlyToALiveDelegateOnADeviceWithOne) {
  Ref<UIAccelerometer> accelerometer = UIAccelerometer::sharedAccelerometer();
  EXPECT_FALSE(accelerometer->injectSample(0.5, 0, 0));  // no delegate

  auto delegate = objc_new<UIKitTestSensorDelegate>();
  objc_msgSend<void>(accelerometer, sel_registerName("setDelegate:"), Ref<NSObject>(delegate));
  EXPECT_TRUE(accelerometer->injectSample(0.5, 0, 0));
  // The setting is looked at for each sample, so it takes effect with the delegate already in
  // place.
  UIDeviceSettings::current().hasAccelerometer = false;
  EXPECT_FALSE(accelerometer->injectSample(0.25, 0, 0));
  UIDeviceSettings::current().hasAccelerometer = true;
  // The 0.25 sample was dropped, not held back until the accelerometer returned.
  EXPECT_EQ(delegate->xs, std::vector<double>{0.5});

  // A delegate without the method, and a delegate that went away, receive nothing.
  auto silent = objc_new<UIKitTestSilentDelegate>();
  accelerometer->setDelegate(silent);
  EXPECT_FALSE(accelerometer->injectSample(0.5, 0, 0));
  // Releases the only strong reference. The accelerometer does not keep its delegate alive, so it
  // now reports none.
  silent.reset();
  EXPECT_EQ(accelerometer->delegate(), nullptr);
  EXPECT_FALSE(accelerometer->injectSample(0.5, 0, 0));
}

TEST_F(UIDeviceTest, TrackingRequestIsAnsweredLaterOnTheMainLoop) {
  // This is the answer to be given later, not the current status: until then the identifier reads
  // as the zero one.
  UIDeviceSettings::current().trackingAnswer = ATTrackingManagerAuthorizationStatusAuthorized;
  Ref<ASIdentifierManager> identifiers = ASIdentifierManager::sharedManager();
  EXPECT_EQ(identifiers->advertisingIdentifier().UUIDString(),
            ASIdentifierManager::kZeroIdentifier);

  std::vector<unsigned long> answers;
  ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler(
      [&](ATTrackingManagerAuthorizationStatus status) { answers.push_back(status); });
  // The runtime's block form waits too.
  auto block = NSBlock::make("v", "Q", [&](void*, void** args, NSMethodSignature&) {
    // The status is in slot 1, as slot 0 of a block call holds the block itself.
    answers.push_back(*static_cast<unsigned long*>(args[1]));
  });
  objc_msgSend<void>(ATTrackingManager::class_(),
                     sel_registerName("requestTrackingAuthorizationWithCompletionHandler:"),
                     Ref<NSObject>(block));
  // Running the loop alone must not answer anything; both requests wait until
  // answerPendingRequests is called.
  loop().runUntilIdle();
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(ATTrackingManager::pendingRequestCount(), 2u);

  EXPECT_EQ(ATTrackingManager::answerPendingRequests(), 2u);
  // The status changes at once, before the completions have run.
  EXPECT_EQ(ATTrackingManager::trackingAuthorizationStatus(), 3u);
  EXPECT_TRUE(answers.empty());  // completions run on the loop
  loop().runUntilIdle();
  EXPECT_EQ(answers, (std::vector<unsigned long>{3, 3}));
  EXPECT_EQ(identifiers->advertisingIdentifier().UUIDString(),
            UIDeviceSettings::current().advertisingIdentifier);

  // Once determined, a request does not wait for anybody.
  ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler(
      [&](ATTrackingManagerAuthorizationStatus status) { answers.push_back(status); });
  // The request never joins the waiting ones, yet its completion is looked for only after the loop
  // has run.
  EXPECT_EQ(ATTrackingManager::pendingRequestCount(), 0u);
  loop().runUntilIdle();
  EXPECT_EQ(answers.size(), 3u);
  // Counts every request made, including the last one that had nothing to wait for.
  EXPECT_EQ(ATTrackingManager::requestCount(), 3);
}

TEST_F(UIDeviceTest, IdentifierIsGivenWithoutAskingBeforeSystem14) {
  // No request is made in this test. The version alone, with a major number below 14, opens the
  // identifier.
  UIDeviceSettings::current().systemVersion = "13.7";
  EXPECT_EQ(ASIdentifierManager::sharedManager()->advertisingIdentifier().UUIDString(),
            UIDeviceSettings::current().advertisingIdentifier);
}

}  // namespace
