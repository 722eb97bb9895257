#pragma once

#include <string>
#include <vector>

#include "platform/objc/NSObject.h"

// The host's small toast. Headless: a shown toast is written to standard error and
// remembered for tests.
class H5QUIToast : public NSObject {
  OBJC_CLASS(H5QUIToast, NSObject);

  struct Shown {
    std::string text;
    long verticalAlignment;
  };

  static void show_withVerticalAlignment(const std::string& text, long verticalAlignment);
  static std::vector<Shown> shownForTesting();
  static void resetForTesting();
};
