// The device a photo plugin test starts from and leaves behind: the sandbox as the device's
// home; UIKit, the device settings, the permissions, the audio session and the photo library
// reset; camera, microphone and photos authorized; a key window whose root controller the
// plugins present over.
#pragma once

#include <filesystem>

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/media/AVAudioSession.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

class PhotoDevice {
 public:
  explicit PhotoDevice(const std::filesystem::path& home) {
    NSSetHomeDirectory(home.string());
    reset();
    for (const char* service : {"camera", "microphone", "photos"}) {
      DevicePermissions::current().setStatus(service, DevicePermissions::Status::authorized);
    }
    window = objc_new<UIWindow>();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    window->setRootViewController(objc_new<UIViewController>());
    window->makeKeyAndVisible();
  }
  ~PhotoDevice() {
    window = nullptr;
    reset();
    NSSetHomeDirectory("");
  }
  PhotoDevice(const PhotoDevice&) = delete;
  PhotoDevice& operator=(const PhotoDevice&) = delete;

  Ref<UIWindow> window;

 private:
  static void reset() {
    UIApplication::resetForTesting();
    UIDeviceSettings::resetForTesting();
    DevicePermissions::resetForTesting();
    AVAudioSession::resetForTesting();
    PHPhotoLibrary::resetForTesting();
  }
};
