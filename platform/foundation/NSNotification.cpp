/*
 * Registers name and object with the runtime; userInfo stays native-only here.
 */
#include "platform/foundation/NSNotification.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSNotification) {
  builder.method<&NSNotification::name>("name");
  builder.method<&NSNotification::object>("object");
}
