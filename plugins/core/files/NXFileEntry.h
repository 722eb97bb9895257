#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The entry record every file operation answers: {"isFile", "isDirectory", "fullPath",
// "remoteURL", "name"}. The directory flag comes from the caller; nothing here looks at the
// disk. Directories end "fullPath" with "/", which scripts hand back as later paths.
class NXFileEntry {
 public:
  using Json = nlohmann::ordered_json;

  static Json record(const std::string& path, bool isDirectory, const std::string& remoteURL);
  // The same record as JSON text, appended to `out`: a listing of many thousand children is
  // written straight into the answer instead of through a tree of values.
  static void appendRecord(std::string& out, const std::string& path, bool isDirectory,
                           const std::string& remoteURL);
  // The record of the child `name` of `directory` (no trailing "/"), whose page path is
  // `remoteFolder` + name, or "" when `remoteFolder` is empty. Builds no path strings.
  static void appendChildRecord(std::string& out, std::string_view directory, std::string_view name,
                                bool isDirectory, std::string_view remoteFolder);
  // `text` as a JSON string, exactly as the host's results serialise it.
  static void appendJSONString(std::string& out, std::string_view text);
  static std::string lastPathComponent(std::string_view path);

 private:
  // The concatenation of `parts` as one JSON string.
  static void appendJSONParts(std::string& out, std::initializer_list<std::string_view> parts);
};
