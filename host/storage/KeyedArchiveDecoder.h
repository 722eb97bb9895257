#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Reads the root object of a keyed archive (a property list of numbered objects linked by
// references), restricted to what the old storage file held: dictionaries and texts. Any
// other object reads as null, as does a dictionary entry whose key is not text (the entry
// is left out). Nesting depth and the number of objects visited are bounded, so cyclic or
// exponentially shared references cannot exhaust the stack, memory or time: every reference
// takes at least one byte of the archive, so a tree of references never visits more objects
// than the archive has bytes.
class KeyedArchiveDecoder {
 public:
  static constexpr std::size_t kMaxBytes = 32u << 20;
  static constexpr int kMaxDepth = 32;

  // nullopt when the bytes are not a keyed archive or break a bound.
  static std::optional<nlohmann::ordered_json> decode(std::string_view bytes);

 private:
  using Json = nlohmann::ordered_json;
  using Node = void*;

  KeyedArchiveDecoder(Node objects, std::size_t maxVisits)
      : objects_(objects), maxVisits_(maxVisits) {}
  // One reference into the object table; a structural fault anywhere fails the whole.
  std::optional<Json> object(Node reference, int depth);
  std::optional<Json> dictionary(Node node, int depth);
  std::string className(Node node) const;

  Node objects_;
  std::size_t maxVisits_;
  std::size_t visits_ = 0;
};
