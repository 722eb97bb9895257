#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Property lists (XML or binary) as JSON values. Reading maps dates to numbers of seconds
// since 1970 and data to base64 text; writing cannot tell those apart from numbers and texts,
// so it writes numbers and strings. JSON null has no plist form: nulls inside containers are
// left out, and a null document is refused.
class PropertyList {
 public:
  enum class Format { xml, binary };

  static std::optional<nlohmann::ordered_json> parse(std::string_view bytes);
  static std::optional<nlohmann::ordered_json> readFile(const std::string& path);
  static std::optional<std::string> serialize(const nlohmann::ordered_json& value, Format format);
  // Atomically replaces the file, made with the permission bits `mode`.
  static bool writeFile(const std::string& path, const nlohmann::ordered_json& value, Format format,
                        unsigned mode = 0644);
};
