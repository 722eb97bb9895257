#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// An application folder's manifest.json:
//   {"id": ..., "name": ..., "version": ...,
//    "features": {FEATURE: CLASS or {"class": CLASS, "extends": {KEY: CLASS}}, ...},
//    "launch": "main.jsonl", "device": {...}, "settings": {...},
//    "components": {ELEMENT: CLASS}, "modules": {NAME: CLASS}}
// "device" sets the device stand-in's facts, "settings" the engine's (see README);
// "components" and "modules" name the classes native-rendered pages are made of.
class MVRAppManifest {
 public:
  using Json = nlohmann::ordered_json;

  // Nothing, with `error` set to "FILE:LINE: reason", when the manifest is malformed.
  static std::optional<MVRAppManifest> load(const std::string& appFolder, std::string& error);

  std::string id;
  std::string name;
  std::string version;
  Json features = Json::object();
  std::string launch = "main.jsonl";
  Json device = Json::object();
  Json settings = Json::object();
  Json components = Json::object();
  Json modules = Json::object();
};

// The 1-based line of a byte offset in a text.
std::size_t lineOfOffset(const std::string& text, std::size_t offset);
