#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// Hands the advertising identifier to the host, which reaches this class by name.
class ZVAdSupport : public NSObject {
  OBJC_CLASS(ZVAdSupport, NSObject);

  // The identifier's text, or the empty text while tracking is not allowed; asks the user
  // (answering empty at once) when nobody has yet.
  static std::string getIdfaIndentify();
};
