// JSON text from outside (pages, scripts, stored values) into a value, refusing nesting deeper
// than a bound: parsing, copying and destroying a value recurse once per level, so a text
// nested thousands deep would otherwise overflow the stack.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

class JSONReader {
 public:
  static constexpr std::size_t kDefaultMaxDepth = 512;

  // Deeper bounds would bring back the overflow the bound exists to prevent.
  static constexpr std::size_t kLargestMaxDepth = 4096;

  // The value, or a discarded value (`is_discarded()`) for malformed text or nesting deeper
  // than `maxDepth` arrays and objects.
  static nlohmann::ordered_json parse(std::string_view text, std::size_t maxDepth);
  // The same with the process-wide bound.
  static nlohmann::ordered_json parse(std::string_view text);
  // The process-wide bound: `kDefaultMaxDepth` until the engine sets its setting. Values
  // outside 1...kLargestMaxDepth are brought inside. Any thread.
  static std::size_t maxDepth();
  static void setMaxDepth(std::size_t depth);
  // Whether no array or object in the text (read as JSON, strings skipped) is nested deeper
  // than `maxDepth`. Malformed text may pass; the parser refuses it.
  static bool depthWithin(std::string_view text, std::size_t maxDepth);
};
