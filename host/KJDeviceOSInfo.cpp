/*
 * Answers two device questions from the current device settings, read afresh on each call, so a
 * changed setting shows at once.
 */
#include "host/KJDeviceOSInfo.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(KJDeviceOSInfo) {
  builder.classMethod<&KJDeviceOSInfo::systemVersion>("systemVersion")
      .classMethod<&KJDeviceOSInfo::zv_isIPhoneX>("zv_isIPhoneX");
}

long KJDeviceOSInfo::systemVersion() {
  return UIDeviceSettings::current().osGenerationCode;
}

bool KJDeviceOSInfo::zv_isIPhoneX() {
  return UIDeviceSettings::current().safeAreaInsets.bottom > 0;
}
