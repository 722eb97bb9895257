#pragma once

#include "platform/objc/NSObject.h"

// What `photoLibraryDidChange:` receives: the library changed (a write, a scan that found
// something new, a change of the limited selection). Observers fetch again.
class PHChange : public NSObject {
  OBJC_CLASS(PHChange, NSObject);
};
