/*
 * Reads an application's manifest.json into a checked MVRAppManifest. load() goes from readable
 * file to nesting depth, JSON syntax and then the type of each known key, and stops at the first
 * problem with no manifest and a message of the form "path:line: reason". Absent keys keep the
 * defaults of the struct; only a non-empty id is required here. Unknown keys are ignored.
 */
#include "host/MVRAppManifest.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/JSONReader.h"

std::size_t lineOfOffset(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

namespace {
// A class name, or {"class": CLASS, "extends"?: {KEY: CLASS, ...}}.
bool isFeatureEntry(const nlohmann::ordered_json& entry) {
  if (entry.is_string()) return true;
  // The key is tested before it is read, because operator[] on a const object requires the key to
  // exist.
  if (!entry.is_object() || !entry.contains("class") || !entry["class"].is_string()) return false;
  return !entry.contains("extends") || entry["extends"].is_object();
}

bool isFeatureTable(const nlohmann::ordered_json& value) {
  // Iterating a JSON object yields its values, so the names are not checked; an empty table
  // passes.
  return value.is_object() && std::all_of(value.begin(), value.end(), isFeatureEntry);
}

bool isClassTable(const nlohmann::ordered_json& value) {
  return value.is_object() && std::all_of(value.begin(), value.end(),
                                          [](const auto& entry) { return entry.is_string(); });
}
}  // namespace

std::optional<MVRAppManifest> MVRAppManifest::load(const std::string& appFolder,
                                                   std::string& error) {
  auto path = std::filesystem::path(appFolder) / "manifest.json";
  const std::optional<std::string> content = AtomicFile::read(path.string());
  if (!content) {
    error = path.string() + ":1: cannot read the manifest";
    return std::nullopt;
  }
  const std::string& text = *content;
  // The manifest carries the bound of every later text, so it is read with the default one.
  if (!JSONReader::depthWithin(text, JSONReader::kDefaultMaxDepth)) {
    error = path.string() + ":1: nested deeper than " +
            std::to_string(JSONReader::kDefaultMaxDepth) + " levels";
    return std::nullopt;
  }
  Json json;
  try {
    // Only syntax errors carry a byte position, which is turned into a line number below.
    json = Json::parse(text);
  } catch (const Json::parse_error& failure) {
    error = path.string() + ":" + std::to_string(lineOfOffset(text, failure.byte)) + ": " +
            failure.what();
    return std::nullopt;
  }
  auto fail = [&](const std::string& reason) {
    error = path.string() + ":1: " + reason;
    return std::nullopt;
  };
  if (!json.is_object()) return fail("the manifest is not an object");
  MVRAppManifest manifest;
  // Each pair ties a key to the field it fills, so a new text key needs just one more pair.
  for (auto [key, field] :
       {std::pair{"id", &manifest.id}, std::pair{"name", &manifest.name},
        std::pair{"version", &manifest.version}, std::pair{"launch", &manifest.launch}}) {
    if (!json.contains(key)) continue;
    if (!json[key].is_string()) return fail(std::string("\"") + key + "\" is not a text");
    *field = json[key].get<std::string>();
  }
  // Catches an absent "id" and an empty one alike.
  if (manifest.id.empty()) return fail("\"id\" is missing");
  // The id names the application's folder in the sandbox: one plain folder name, no path.
  if (manifest.id == "." || manifest.id == ".." || manifest.id.find('/') != std::string::npos) {
    return fail("\"id\" is not a plain folder name");
  }
  if (json.contains("features")) {
    if (!isFeatureTable(json["features"])) {
      return fail("\"features\" is not a map of class names or {\"class\", \"extends\"}");
    }
    manifest.features = json["features"];
  }
  for (auto [key, field] :
       {std::pair{"device", &manifest.device}, std::pair{"settings", &manifest.settings}}) {
    if (!json.contains(key)) continue;
    // Just the outer type is checked; the contents are left to the code that applies them.
    if (!json[key].is_object()) return fail(std::string("\"") + key + "\" is not an object");
    *field = json[key];
  }
  for (auto [key, field] :
       {std::pair{"components", &manifest.components}, std::pair{"modules", &manifest.modules}}) {
    if (!json.contains(key)) continue;
    // Unlike "features", these tables take plain class names only, so an entry with "class" and
    // "extends" is refused.
    if (!isClassTable(json[key])) {
      return fail(std::string("\"") + key + "\" is not a map of class names");
    }
    *field = json[key];
  }
  return manifest;
}
