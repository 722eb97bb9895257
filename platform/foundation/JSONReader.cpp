/*
 * Measures the nesting of a text in one flat scan before the recursive parser sees it, so a text
 * that is too deep is refused unparsed. The process-wide bound is an atomic number, read afresh by
 * each parse that names no bound.
 */
#include "platform/foundation/JSONReader.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<std::size_t> processMaxDepth{JSONReader::kDefaultMaxDepth};
}  // namespace

std::size_t JSONReader::maxDepth() {
  return processMaxDepth.load(std::memory_order_relaxed);
}

void JSONReader::setMaxDepth(std::size_t depth) {
  processMaxDepth.store(std::clamp<std::size_t>(depth, 1, kLargestMaxDepth),
                        std::memory_order_relaxed);
}

nlohmann::ordered_json JSONReader::parse(std::string_view text) {
  return parse(text, maxDepth());
}

nlohmann::ordered_json JSONReader::parse(std::string_view text, std::size_t maxDepth) {
  if (!depthWithin(text, maxDepth)) return nlohmann::ordered_json::value_t::discarded;
  return nlohmann::ordered_json::parse(text, nullptr, false);
}

bool JSONReader::depthWithin(std::string_view text, std::size_t maxDepth) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        // The character after a backslash is passed over, so an escaped quote does not end the
        // string.
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        // A stray closer at depth 0 is ignored, as the unsigned count would otherwise wrap round.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}
