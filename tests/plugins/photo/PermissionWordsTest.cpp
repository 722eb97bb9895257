/*
 * Checks that the status methods of NXGallery and NXCamera turn a device permission into one of
 * three words: notDetermined, denied or authorized. Each check sets up the shared permission and
 * device settings, then calls the class by name through the Objective-C runtime, with no header of
 * either class needed. Both settings outlive a test, so the fixture puts them back afterwards.
 */
#include <gtest/gtest.h>

#include "platform/foundation/DevicePermissions.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/objc/Runtime.h"
#include "platform/uikit/UIDeviceSettings.h"

namespace {

using Status = DevicePermissions::Status;

// As the navigator asks: the class found by name, the class method by selector.
std::string word(const char* className, const char* method) {
  Class owner = NSClassFromString(className);
  if (owner == nullptr) return "no class";
  // Class methods live on the metaclass; asking the class itself would look among the instance
  // methods.
  if (!class_respondsToSelector(objc_getMetaClass(className), sel_registerName(method)))
    return "no method";
  return objc_msgSend<std::string>(owner, sel_registerName(method));
}

class PermissionWordsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    DevicePermissions::resetForTesting();
    UIDeviceSettings::current().applyJSON({{"systemVersion", "17.0"}});
  }
};

TEST_F(PermissionWordsTest, TheGalleryAndCameraAnswerTheNavigatorsWords) {
  struct Case {
    Status status;
    const char* version;
    const char* gallery;
    const char* camera;
  };
  // Restricted folds into denied and limited into authorized, and limited gives the same word on
  // 17.0 and 13.0.
  const Case cases[] = {
      {Status::notDetermined, "17.0", "notDetermined", "notDetermined"},
      {Status::restricted, "17.0", "denied", "denied"},
      {Status::denied, "13.0", "denied", "denied"},
      {Status::authorized, "17.0", "authorized", "authorized"},
      {Status::limited, "17.0", "authorized", "authorized"},
      {Status::limited, "13.0", "authorized", "authorized"},
  };
  for (const Case& c : cases) {
    DevicePermissions::current().setStatus("photos", c.status);
    DevicePermissions::current().setStatus("camera", c.status);
    UIDeviceSettings::current().applyJSON({{"systemVersion", c.version}});
    EXPECT_EQ(word("NXGallery", "authorizationStatus"), c.gallery) << c.version;
    EXPECT_EQ(word("NXCamera", "authorizationStatusForVideoType"), c.camera) << c.version;
  }
}

TEST_F(PermissionWordsTest, AskingForTheWordsPromptsNobody) {
  // With a refusal preset as the answer, a status still notDetermined at the end shows that no
  // answer was taken.
  DevicePermissions::current().setPromptAnswer("photos", false);
  EXPECT_EQ(word("NXGallery", "authorizationStatus"), "notDetermined");
  EXPECT_EQ(DevicePermissions::current().status("photos"), Status::notDetermined);
}

}  // namespace
