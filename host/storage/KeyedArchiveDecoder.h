#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Reads the root object of a keyed archive (a property list of numbered objects linked by
// references), restricted to what the old storage file held: dictionaries and texts. Any
// other object reads as null, as does a dictionary entry whose key is not text (the entry
// is left out). Nesting depth and the total number of objects visited are bounded, so
// cyclic or exponentially shared references cannot exhaust the stack or the time.
class KeyedArchiveDecoder {
 public:
  static constexpr std::size_t kMaxBytes = 32u << 20;
  static constexpr int kMaxDepth = 32;
  static constexpr std::size_t kMaxVisits = 1u << 20;

  // nullopt when the bytes are not a keyed archive or break a bound.
  static std::optional<nlohmann::ordered_json> decode(std::string_view bytes);

 private:
  using Json = nlohmann::ordered_json;
  using Node = void*;

  explicit KeyedArchiveDecoder(Node objects) : objects_(objects) {}
  // One reference into the object table; a structural fault anywhere fails the whole.
  std::optional<Json> object(Node reference, int depth);
  std::optional<Json> dictionary(Node node, int depth);
  std::string className(Node node) const;

  Node objects_;
  std::size_t visits_ = 0;
};
