#include "platform/uikit/UIResponder.h"

OBJC_IMPLEMENT(UIResponder) {}
