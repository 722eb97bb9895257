#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// The package's info dictionary: `APP_DIR/Info.plist` (XML or binary property list), the keys
// the application was built with ("CFBundleURLTypes", "weixin", "UIBackgroundModes", ...).
// The file comes from outside: it is read only when it is a regular file of at most
// kMaxBytes, nested no deeper than the JSON bound; otherwise, or without the file, the
// dictionary is empty (a diagnostic names the refused file).
class MVRInfoDictionary {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr std::uintmax_t kMaxBytes = 1 << 20;

  // The running application's dictionary (read once by its context); an empty object
  // without a running application. Any thread.
  static const Json& main();
  // Always an object.
  static Json read(const std::string& packagePath);

  // The first scheme of the "CFBundleURLTypes" entry whose "CFBundleURLName" is `name`
  // (letter case ignored); empty when there is no such entry or it has no scheme.
  static std::string firstURLSchemeNamed(const Json& info, const std::string& name);
};
