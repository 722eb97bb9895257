/*
 * Checks when the advertising identifier is handed out and when the user is asked for permission.
 * Device settings supply the system version and tracking status; the tests then read the answer
 * and the tracking manager's request counts.
 */
#include <gtest/gtest.h>

#include "app/ZVAdSupport.h"
#include "platform/objc/AutoreleasePool.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/ATTrackingManager.h"
#include "tests/app/ShellFixture.h"

namespace {

class ZVAdSupportTest : public ShellFixture {};

const char* const kIdentifier = "6D92078A-8246-4BA4-AE5B-76104861E7DC";

// The way the host reaches it: by class name.
std::string identifierByName() {
  // The result is a std::string built before the pool is destroyed, so draining the pool cannot
  // affect it.
  AutoreleasePool pool;
  return objc_msgSend<std::string>(NSClassFromString("ZVAdSupport"),
                                   sel_registerName("getIdfaIndentify"));
}

TEST_F(ZVAdSupportTest, AnswersTheIdentifierOnlyWhenTrackingIsAllowed) {
  struct Case {
    const char* version;
    long status;
    std::string answer;
    int requests;
  };
  // On 17.0 status 0 answers empty and asks once, 1 and 2 answer empty without asking, and 3
  // answers the identifier. On 13.7 even status 0 gets the identifier, with no request.
  const Case cases[] = {
      {"17.0", 0, "", 1},          {"17.0", 1, "", 0}, {"17.0", 2, "", 0},
      {"17.0", 3, kIdentifier, 0}, {"14.0", 2, "", 0}, {"13.7", 0, kIdentifier, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " status " + std::to_string(c.status));
    UIApplication::resetForTesting();
    UIDeviceSettings::current().applyJSON(
        Json{{"systemVersion", c.version},
             {"tracking", {{"status", c.status}, {"advertisingIdentifier", kIdentifier}}}});
    EXPECT_EQ(identifierByName(), c.answer);
    EXPECT_EQ(ATTrackingManager::requestCount(), c.requests);
  }
}

TEST_F(ZVAdSupportTest, AnUndecidedUserIsAskedAndALaterCallAfterAllowingAnswers) {
  UIDeviceSettings::current().applyJSON(Json{{"tracking", {{"status", 0}, {"answer", 3}}}});
  // The first call does not wait for the user, so it answers empty and leaves one request pending.
  // Once that is answered with 3 and the loop has run, the next call succeeds without asking
  // again.
  EXPECT_EQ(ZVAdSupport::getIdfaIndentify(), "");
  EXPECT_EQ(ATTrackingManager::pendingRequestCount(), 1U);
  EXPECT_EQ(ATTrackingManager::answerPendingRequests(), 1U);
  NSRunLoop::main().runUntilIdle();
  EXPECT_EQ(ZVAdSupport::getIdfaIndentify(), kIdentifier);
  EXPECT_EQ(ATTrackingManager::requestCount(), 1);
}

}  // namespace
