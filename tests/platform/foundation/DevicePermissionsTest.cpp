/*
 * Checks the simulated permission states of a device: how a JSON manifest sets them and how a
 * request gets its answer. The permissions object is shared by all tests, so the fixture resets it
 * before and after each one. Answers arrive through the run loop, which a test has to run before
 * it can see them.
 */
#include "platform/foundation/DevicePermissions.h"

#include <optional>
#include <thread>

#include "platform/foundation/Dispatch.h"
#include "tests/platform/foundation/RunLoopFixture.h"

namespace {
using Json = nlohmann::ordered_json;
using Status = DevicePermissions::Status;

class DevicePermissionsTest : public RunLoopFixture {
 protected:
  void SetUp() override {
    RunLoopFixture::SetUp();
    DevicePermissions::resetForTesting();
  }
  void TearDown() override {
    DevicePermissions::resetForTesting();
    RunLoopFixture::TearDown();
  }
  static DevicePermissions& permissions() { return DevicePermissions::current(); }
};

TEST_F(DevicePermissionsTest, TheManifestSetsStatesAndPromptAnswers) {
  // Unknown state words, values that are not text and unknown services all read as notDetermined,
  // and the manifest as a whole is still accepted.
  EXPECT_TRUE(permissions().applyJSON(Json::parse(R"({
      "permissions": {"camera": "authorized", "photos": "limited", "contacts": "denied",
                      "location": "restricted", "microphone": "bogus", "notifications": 3,
                      "telepathy": "authorized"},
      "prompts": {"camera": "deny", "microphone": "maybe"}})")));
  const std::pair<const char*, Status> expected[] = {
      {"camera", Status::authorized},        {"photos", Status::limited},
      {"contacts", Status::denied},          {"location", Status::restricted},
      {"microphone", Status::notDetermined}, {"notifications", Status::notDetermined},
      {"telepathy", Status::notDetermined},
  };
  for (const auto& [service, status] : expected) {
    EXPECT_EQ(permissions().status(service), status) << service;
  }
  // A manifest that is not an object is refused outright. One whose "permissions" section has the
  // wrong type is accepted without changing anything, so the camera keeps its state.
  EXPECT_FALSE(permissions().applyJSON(Json::array()));
  EXPECT_TRUE(permissions().applyJSON(Json{{"permissions", "all"}}));
  EXPECT_EQ(permissions().status("camera"), Status::authorized);
  EXPECT_STREQ(DevicePermissions::word(Status::limited), "limited");
}

TEST_F(DevicePermissionsTest, ARequestIsAnsweredOnALaterTurnByThePrompt) {
  // The three requests take different routes. The microphone's prompt is set to refuse, the
  // location has no answer set and is granted, and the camera has a state already, which is
  // reported unchanged.
  permissions().setPromptAnswer("microphone", false);
  std::optional<Status> microphone, location, camera;
  permissions().request("microphone", [&](Status status) { microphone = status; });
  permissions().request("location", [&](Status status) { location = status; });
  permissions().setStatus("camera", Status::restricted);
  // The thread is joined before the check below, so the camera's callback is known to be waiting
  // for the loop and not merely late.
  std::thread([&] {
    permissions().request("camera", [&](Status status) { camera = status; });
  }).join();
  EXPECT_FALSE(microphone || location || camera);
  loop().runUntilIdle();
  EXPECT_EQ(microphone, Status::denied);
  EXPECT_EQ(location, Status::authorized);
  EXPECT_EQ(camera, Status::restricted);
  // The answer is remembered: the user is not asked again.
  EXPECT_EQ(permissions().status("microphone"), Status::denied);
}
}  // namespace
