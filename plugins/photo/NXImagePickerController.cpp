/*
 * Registers the capture page's class; its behaviour is in the header.
 */
#include "plugins/photo/NXImagePickerController.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXImagePickerController) {}
