#pragma once

#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

// The engine's settings, from the application manifest's "settings" object:
//   "statusBarStyle" (0 default, 1 light, 3 dark), "fullScreen" (bool),
//   "orientations" (array of 1 portrait, 2 upside down, 3 landscape right, 4 landscape left;
//   default [1]), "syncDebug" (bool), "lockScreen" (bool), and any other key for
//   `getItemForKey:`.
class MVRCoreSettings final : public NSObject {
  OBJC_CLASS(MVRCoreSettings, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<MVRCoreSettings> make(Json settings);

  long statusBarStyle() const;
  bool fullScreen() const;
  bool syncDebug() const;
  bool lockScreen() const;
  // The orientation mask: bit n set for orientation n.
  unsigned long supportedInterfaceOrientations() const;
  bool supportsOrientation(long orientation) const;
  const Json& item(const std::string& key) const;

 private:
  Json settings_ = Json::object();
};
