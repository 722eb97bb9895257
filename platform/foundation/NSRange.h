#pragma once

#include "platform/objc/ObjcTypes.h"

// A span of a text in UTF-16 units, as the device counts text lengths.
struct NSRange {
  unsigned long location = 0;
  unsigned long length = 0;
  bool operator==(const NSRange&) const = default;
};
OBJC_STRUCT_TYPE(NSRange, "{_NSRange=QQ}");

inline NSRange NSMakeRange(unsigned long location, unsigned long length) {
  return {location, length};
}
