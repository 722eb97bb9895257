/*
 * An empty OBJC_IMPLEMENT body: the class exposes no selectors of its own here.
 */
#include "host/WXView.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXView) {}
