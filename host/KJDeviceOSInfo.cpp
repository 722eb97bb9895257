#include "host/KJDeviceOSInfo.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(KJDeviceOSInfo) {
  builder.classMethod<&KJDeviceOSInfo::systemVersion>("systemVersion");
}

long KJDeviceOSInfo::systemVersion() {
  return UIDeviceSettings::current().osGenerationCode;
}
