#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// Tips the host shows the user about the application itself.
class H5QUIUserTip : public NSObject {
  OBJC_CLASS(H5QUIUserTip, NSObject);

  // A module the package was built without: a toast "FEATURE module is not added when
  // packaging, please refer to URL", URL being the setting "featureHelpURL" (default the
  // host's help page). Any thread; shown on the main thread.
  static void showFeatureNotFound(const std::string& feature);
  // The help page named by module-missing messages.
  static std::string featureHelpURL();

  // The project's own page about building with or without modules.
  static constexpr const char* kDefaultHelpURL = "README.md#audio";
};
