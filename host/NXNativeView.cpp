#include "host/NXNativeView.h"

#include "host/MVRAppContext.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXNativeView) {
  builder.method<&NXNativeView::belongTo>("belongTo").method<&NXNativeView::parent>("parent");
}
