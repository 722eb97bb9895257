// Structure-aware mutation for targets whose input is JSON lines (page scripts, module calls,
// bridge descriptors): byte flips mostly break the syntax, so values are swapped for others
// of every type, keys added and dropped, lines repeated and reordered. Names the target
// cares about (actions, option keys, paths) come from the vocabulary and from the input
// itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

class JsonMutator {
 public:
  using Json = nlohmann::ordered_json;

  explicit JsonMutator(std::vector<Json> vocabulary = {}) : vocabulary_(std::move(vocabulary)) {}

  // LLVMFuzzerCustomMutator's contract: mutates in place, answers the new size.
  std::size_t mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                     unsigned seed) const;

 private:
  std::vector<Json> vocabulary_;
};
