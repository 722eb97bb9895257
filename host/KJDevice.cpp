/*
 * Logs a host's orientation request, then passes it to the core if one exists; without a core only
 * the record remains.
 */
#include "host/KJDevice.h"

#include <string>

#include "host/MVRCore.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(KJDevice) {
  builder.classMethod<&KJDevice::setDeviceInterfaceOrientation>("setDeviceInterfaceOrientation:");
}

void KJDevice::setDeviceInterfaceOrientation(long orientation) {
  MVRCore::recordHostCall("setDeviceInterfaceOrientation: " + std::to_string(orientation));
  if (Ref<MVRCore> core = MVRCore::Instance()) core->rotateInterfaceForHost(orientation);
}
