#pragma once

#include <string_view>

#include "platform/objc/objc.h"

// Selectors are interned: one object per name for the life of the process, so two
// selectors are equal exactly when their pointers are.
struct ObjcSelector {
  std::string_view name;  // followed by a NUL; its characters are never freed
};

SEL sel_registerName(std::string_view name);
// The selector if some code already made it, else null; never creates one.
SEL sel_lookup(std::string_view name);
const char* sel_getName(SEL sel);
