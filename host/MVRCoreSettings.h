#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

// The engine's settings, from the application manifest's "settings" object:
//   "statusBarStyle" (0 default, 1 light, 3 dark), "fullScreen" (bool),
//   "orientations" (array of 1 portrait, 2 upside down, 3 landscape right, 4 landscape left;
//   default [1]), "syncDebug" (bool), "lockScreen" (bool), "jsonMaxDepth" (how deep arrays
//   and objects may nest in outside JSON: page-script lines, stored values, texts parsed for
//   pages; default 512, at most 4096), and any other key for `getItemForKey:`.
class MVRCoreSettings final : public NSObject {
  OBJC_CLASS(MVRCoreSettings, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<MVRCoreSettings> make(Json settings);

  long statusBarStyle() const;
  bool fullScreen() const;
  bool syncDebug() const;
  bool lockScreen() const;
  std::size_t jsonMaxDepth() const;
  // The orientation mask: bit n set for orientation n; narrowed by a temporary mask.
  unsigned long supportedInterfaceOrientations() const;
  bool supportsOrientation(long orientation) const;
  // A full-screen player's mask (0 clears it); recorded as a host call.
  void setTempOrientation(unsigned long mask);
  unsigned long tempOrientation() const { return tempOrientation_; }
  // Whether the manifest's "orientations" hold this one (the temporary mask aside).
  bool configSupportOrientation(long orientation) const;
  const Json& item(const std::string& key) const;

 private:
  unsigned long configuredOrientations() const;

  Json settings_ = Json::object();
  unsigned long tempOrientation_ = 0;
};
