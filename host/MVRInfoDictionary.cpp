/*
 * Loads an application's property list as a JSON object and searches it for URL schemes. read
 * turns a missing or refused file into an empty object, so callers can look up keys without
 * handling a failure. main hands out the running application's dictionary, and firstURLSchemeNamed
 * works on whichever dictionary it is given.
 */
#include "host/MVRInfoDictionary.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "host/MVRCore.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/PropertyList.h"

namespace fs = std::filesystem;

const MVRInfoDictionary::Json& MVRInfoDictionary::main() {
  // Static, so the returned reference stays valid when no application is running.
  static const Json empty = Json::object();
  Ref<MVRAppContext> app = MVRCore::Instance()->currentApp();
  return app != nullptr ? app->infoDictionary() : empty;
}

MVRInfoDictionary::Json MVRInfoDictionary::read(const std::string& packagePath) {
  const fs::path path = fs::path(packagePath) / "Info.plist";
  std::error_code error;
  if (!fs::exists(path, error)) return Json::object();
  auto refuse = [&path](const char* reason) {
    std::fprintf(stderr, "host: %s: %s\n", path.c_str(), reason);
    return Json::object();
  };
  if (!fs::is_regular_file(path, error)) return refuse("not a regular file");
  const std::uintmax_t size = fs::file_size(path, error);
  // Checked before parsing, so an oversized file is not parsed; exactly 1,048,576 bytes still
  // passes.
  if (error || size > kMaxBytes) return refuse("larger than 1 MiB");
  std::optional<Json> info = PropertyList::readFile(path.string());
  if (!info || !info->is_object()) return refuse("not a property list dictionary");
  return std::move(*info);
}

std::string MVRInfoDictionary::firstURLSchemeNamed(const Json& info, const std::string& name) {
  auto types = info.find("CFBundleURLTypes");
  if (types == info.end() || !types->is_array()) return "";
  for (const Json& type : *types) {
    if (!type.is_object()) continue;
    auto urlName = type.find("CFBundleURLName");
    if (urlName == type.end() || !urlName->is_string() ||
        !ASCIIText::equalsIgnoringCase(urlName->get_ref<const std::string&>(), name)) {
      continue;
    }
    auto schemes = type.find("CFBundleURLSchemes");
    // The first entry with the name decides: if it has no schemes, later entries of the same name
    // are not tried.
    if (schemes == type.end() || !schemes->is_array() || schemes->empty()) return "";
    const Json& first = schemes->front();
    return first.is_string() ? first.get<std::string>() : "";
  }
  return "";
}
