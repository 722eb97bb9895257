/*
 * Exercises the geolocation feature from the page's side: single positions, watches, permission,
 * and the record of the last position. Calls carry positional arguments and answer under their
 * callback id, while fixes and permission states are injected into the simulated device. Tables
 * cover the choice of provider and the authorization outcomes. Watches are followed over several
 * fixes, because their rules concern how many answers arrive and when they stop. Tests that need a
 * second clean start call TearDown and SetUp themselves.
 */
#include <sys/stat.h>

#include "host/MVRStrings.h"
#include "platform/foundation/JSONReader.h"
#include "platform/objc/MessageSend.h"
#include "plugins/location/NXGeolocation.h"
#include "tests/plugins/location/LocationTestApp.h"

namespace {
class NXGeolocationTest : public LocationTest {};

// getCurrentPosition's arguments: no high accuracy, no address unless asked.
nlohmann::ordered_json once(const char* id, nlohmann::ordered_json coordsType,
                            nlohmann::ordered_json provider, bool geocode = false) {
  return {id, false, nullptr, std::move(coordsType), std::move(provider), geocode};
}
}  // namespace

TEST_F(NXGeolocationTest, ProviderAndCoordsTypeTable) {
  allow();
  fix(39.9087, 116.3975);
  struct Case {
    Json provider;
    Json coordsType;
    Json answer;  // the coordsType answered, or the error code
  };
  // Provider names match in any letter case, as "SYSTEM" and "AMap" show. A coordsType without a
  // provider has to match exactly, so "gcj02" finds the SDK and "GCJ02" nothing. Finding no
  // provider gives -1503; a provider that does not support the requested type gives -1504.
  const Case cases[] = {
      {nullptr, nullptr, "wgs84"},  {"", "", "wgs84"},
      {nullptr, "gcj02", "gcj02"},   // the map SDK provider
      {nullptr, "bd09ll", -1504},    // "baidu" is absent; the SDK refuses bd09ll
      {nullptr, "mercator", -1503},  // no candidate at all
      {nullptr, "GCJ02", -1503},     // candidates are matched exactly
      {"SYSTEM", "WGS84", "WGS84"},  // the system provider keeps the page's letter case
      {"AMap", "GcJ02", "gcj02"},   {"system", "gcj02", -1504},
      {"baidu", nullptr, -1503},    {"nowhere", nullptr, -1503},
      {5, "wgs84", "wgs84"},  // a provider of another type counts as blank
      {"amap", 7, "gcj02"},   // and so does a coordsType
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string id = "c" + std::to_string(index++);
    call("getCurrentPosition", once(id.c_str(), c.coordsType, c.provider));
    Json message = only(id);
    // The type of the expected value selects the check: text is a coordsType, a number is an error
    // code.
    if (c.answer.is_string()) {
      EXPECT_EQ(message["coordsType"], c.answer) << id;
    } else {
      EXPECT_EQ(message["code"], c.answer) << id;
    }
  }
}

TEST_F(NXGeolocationTest, PositionAnswerKeysAndGCJ02FromTheSDK) {
  allow();
  // No course is given here, which is why the heading must be missing from the answer. The speed
  // comes back under the velocity key.
  CLDevicePosition::current().injectLocation(
      {{"lat", 39.9087}, {"lon", 116.3975}, {"alt", 44}, {"accuracy", 5}, {"speed", 1.5}});
  call("getCurrentPosition", once("sys", nullptr, nullptr));
  Json sys = only("sys");
  EXPECT_EQ(sys[g_mvr_string_latitude], 39.9087);
  EXPECT_EQ(sys[g_mvr_string_velocity], 1.5);
  EXPECT_EQ(sys[g_mvr_string_altitude], 44);
  EXPECT_TRUE(sys.contains(g_mvr_string_altitudeAccuracy));
  EXPECT_FALSE(sys.contains(g_mvr_string_heading));  // no course measured
  EXPECT_FALSE(sys.contains("address"));
  call("getCurrentPosition", once("sdk", "gcj02", nullptr, true));
  Json sdk = only("sdk");
  // GCJ-02 shifts positions within China: 39.9087 becomes 39.910103 and 116.3975 becomes
  // 116.403744. The shift is thousands of times larger than the tolerance, so unconverted
  // coordinates would fail.
  EXPECT_NEAR(sdk[g_mvr_string_latitude].get<double>(), 39.910103, 1e-6);
  EXPECT_NEAR(sdk[g_mvr_string_longitude].get<double>(), 116.403744, 1e-6);
  EXPECT_EQ(sdk["address"]["poiName"], "Lantern Gate Square");
  EXPECT_FALSE(sdk["address"].contains("country"));  // the SDK's address has none
}

TEST_F(NXGeolocationTest, PlainWatchGetsEachFixTwiceBesideAGeocodedOne) {
  allow();
  // After the callback id comes the watch's own id, the one clearWatch takes. The last argument
  // asks for an address.
  call("watchPosition", {"geo", "g", false, nullptr, nullptr, true});
  call("watchPosition", {"plain", "p", false, nullptr, nullptr, false});
  fix(39.9087, 116.3975);
  Json plain = results("plain");
  // One fix gives the plain watch two answers, first the bare position and then the one with the
  // address looked up for the other watch. The geocoded watch waits for its address and answers
  // once.
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_FALSE(plain[0]["message"].contains("address"));
  EXPECT_EQ(plain[1]["message"]["address"]["street"], "East Lantern Avenue");
  EXPECT_EQ(plain[1]["keepCallback"], true);
  Json geo = results("geo");
  ASSERT_EQ(geo.size(), 1u);
  EXPECT_EQ(geo[0]["message"]["addresses"], "Lantern Gate");
  EXPECT_EQ(geo[0]["message"]["address"]["country"], "China");
}

TEST_F(NXGeolocationTest, FailedAddressEndsTheWatch) {
  allow();
  // With no network the address lookup fails although the position itself is good.
  DeviceNetwork::setType("none");
  call("watchPosition", {"w", "walk", false, nullptr, nullptr, true});
  fix(39.9087, 116.3975);
  Json answers = results("w");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["status"], 2);
  EXPECT_EQ(answers[0]["keepCallback"], false);
  EXPECT_EQ(answers[0]["message"]["code"], -1501);
  EXPECT_EQ(answers[0]["message"]["message"], "Coordinate address resolution failed");
  // The error still carries the coordinates, and the position is recorded as the last known one
  // despite the failure.
  EXPECT_EQ(answers[0]["message"]["result"]["latitude"], 39.9087);
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().objectForKey("ZVADPosition")["lat"], 39.9087);
  // The network is back, so a second fix would produce an answer if the watch were still filed.
  DeviceNetwork::setType("wifi");
  fix(39.9088, 116.3975);
  EXPECT_EQ(results("w").size(), 1u);  // unfiled: nothing more
}

TEST_F(NXGeolocationTest, AuthorizationTable) {
  struct Case {
    const char* state;
    const char* prompt;
    long code;  // 0: a position
  };
  // The prompt's answer counts only for "notDetermined": "authorized" with "deny" still gives a
  // position, and "denied" with "allow" still fails. "restricted" has a code of its own.
  const Case cases[] = {
      {"notDetermined", "allow", 0}, {"notDetermined", "deny", 1}, {"authorized", "deny", 0},
      {"limited", "deny", 0},        {"denied", "allow", 1},       {"restricted", "allow", -1502},
  };
  for (const Case& c : cases) {
    // Each pass uses the callback id "a" again, so the application is rebuilt to keep one answer
    // per list. It also clears the permission state of the previous case.
    TearDown();
    SetUp();
    DevicePermissions::current().applyJSON(
        {{"permissions", {{"location", c.state}}}, {"prompts", {{"location", c.prompt}}}});
    CLDevicePosition::current().injectLocation({{"lat", 1}, {"lon", 2}});
    call("getCurrentPosition", once("a", nullptr, nullptr));
    Json message = only("a");
    if (c.code == 0) {
      EXPECT_EQ(message["latitude"], 1) << c.state << " " << c.prompt;
    } else {
      EXPECT_EQ(message["code"], c.code) << c.state << " " << c.prompt;
    }
  }
  // Reads the answer of the table's last case, so "restricted" has to remain at the end.
  EXPECT_EQ(only("a")["message"], "Application's use of location services is restricted.");
}

TEST_F(NXGeolocationTest, OnlyTheFirstCallWaitingOnThePromptRuns) {
  CLDevicePosition::current().injectLocation({{"lat", 1}, {"lon", 2}});
  // send leaves the loop alone, so the second call arrives while the first is still waiting for
  // the prompt.
  send("getCurrentPosition", once("first", nullptr, nullptr));
  send("getCurrentPosition", once("second", nullptr, nullptr));
  app_->runUntilIdle();
  EXPECT_EQ(results("first").size(), 1u);
  // The call that came later is dropped without an error once permission is given.
  EXPECT_TRUE(results("second").empty());
  TearDown();
  SetUp();
  // Set after SetUp, whose reset would put the answer back to "allow".
  DevicePermissions::current().setPromptAnswer("location", false);
  send("getCurrentPosition", once("first", nullptr, nullptr));
  send("getCurrentPosition", once("second", nullptr, nullptr));
  app_->runUntilIdle();
  EXPECT_TRUE(results("first").empty());  // the denial goes to the latest callback id
  EXPECT_EQ(only("second")["code"], 1);
  EXPECT_EQ(only("second")["message"], "Permission verification failed");
}

TEST_F(NXGeolocationTest, ServicesOffAnswers1505) {
  CLDevicePosition::current().applyJSON({{"location", {{"services", false}}}});
  call("watchPosition", {"w", "x", false, nullptr, nullptr, true});
  EXPECT_EQ(only("w")["code"], -1505);
  EXPECT_EQ(only("w")["message"], "Location Services No Enabled");
}

TEST_F(NXGeolocationTest, PermissionWordsForTheNavigator) {
  struct Case {
    const char* state;
    const char* word;
    bool reduced;
  };
  // "restricted" is reported with the same word as "denied". "limited" counts as authorized, and
  // just the separate flag tells that its accuracy is reduced.
  const Case cases[] = {
      {"notDetermined", g_mvr_string_notDetermined, false},
      {"restricted", g_mvr_string_denied, false},
      {"denied", g_mvr_string_denied, false},
      {"authorized", g_mvr_string_authorized, false},
      {"limited", g_mvr_string_authorized, true},
  };
  Class owner = NSClassFromString("NXGeolocation");
  for (const Case& c : cases) {
    DevicePermissions::current().applyJSON({{"permissions", {{"location", c.state}}}});
    // Called by class and selector name, so a rename in either place would break this lookup
    // without a compile error.
    EXPECT_EQ(objc_msgSend<std::string>(owner, sel_registerName("locationAuthorized")), c.word);
    EXPECT_EQ(NXGeolocation::locationReducedAccuracy(), c.reduced) << c.state;
  }
  // The state is still "limited" from the last case, so the system version alone makes the answer
  // false. Reduced accuracy exists from iOS 14 on.
  UIDeviceSettings::current().systemVersion = "13.0";
  EXPECT_FALSE(NXGeolocation::locationReducedAccuracy());
}

TEST_F(NXGeolocationTest, ClearWatchIgnoresLetterCase) {
  allow();
  call("watchPosition", {"w", "WalkA", false, nullptr, nullptr, false});
  fix(10, 10);
  // Neither an unknown id nor a number stops the watch: the next fix brings the count from 1 to 2.
  call("clearWatch", {"other"});
  call("clearWatch", {5});
  fix(10.1, 10);
  EXPECT_EQ(results("w").size(), 2u);
  // Differs from "WalkA" in letter case alone, yet ends the watch, so the third fix adds nothing.
  call("clearWatch", {"walka"});
  fix(10.2, 10);
  EXPECT_EQ(results("w").size(), 2u);
}

TEST_F(NXGeolocationTest, LastPositionRecordsArePrivateFiles) {
  allow();
  const std::string prefs = (app_->sandbox() / "Library" / "Preferences" / "app.plist").string();
  // Has to be set before the call, so that the record is written to this file.
  NSUserDefaults::standardUserDefaults().setStoragePath(prefs);
  CLDevicePosition::current().injectLocation(
      {{"lat", 39.9087}, {"lon", 116.3975}, {"alt", 3}, {"accuracy", 5}});
  call("getCurrentPosition", once("p", "gcj02", "amap"));
  Json answer = only("p");
  // The short record holds the converted coordinates as answered, not the injected ones.
  Json record = NSUserDefaults::standardUserDefaults().objectForKey("ZVADPosition");
  EXPECT_EQ(record["type"], "gcj02");
  EXPECT_EQ(record["lat"], answer["latitude"]);
  EXPECT_EQ(record["accuracy"], 10);  // the larger of the vertical 10 and horizontal 5
  EXPECT_EQ(record["ts"], answer["timestamp"]);
  // The second record keeps the whole answer as JSON text, so it is parsed before comparing.
  Json whole = JSONReader::parse(
      NSUserDefaults::standardUserDefaults().stringForKey("MVRQiroLastPosInfomation"));
  EXPECT_EQ(whole["message"], answer);
  struct stat info {};
  ASSERT_EQ(::stat(prefs.c_str(), &info), 0);
  // The mask drops the file type bits. 0600 lets the owner read and write and gives others
  // nothing, since the file holds a person's position.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}
