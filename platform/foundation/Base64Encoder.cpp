/*
 * Cuts a stream at multiples of three bytes so that the encoded pieces join without padding
 * between them. Between calls `carry_` holds at most two bytes; `finish` encodes them and empties
 * it, leaving the encoder ready for another stream.
 */
#include "platform/foundation/Base64Encoder.h"

#include <algorithm>

#include "platform/foundation/Base64.h"

std::string Base64Encoder::update(std::string_view chunk) {
  std::string encoded;
  update(chunk, encoded);
  return encoded;
}

std::string Base64Encoder::finish() {
  std::string encoded;
  finish(encoded);
  return encoded;
}

void Base64Encoder::update(std::string_view chunk, std::string& out) {
  if (!carry_.empty()) {
    const std::size_t take = std::min(3 - carry_.size(), chunk.size());
    carry_.append(chunk.substr(0, take));
    chunk.remove_prefix(take);
    // The chunk was used up without filling the group, as with one carried byte and a chunk of
    // one.
    if (carry_.size() < 3) return;
    Base64::append(carry_, out);
    carry_.clear();
  }
  const std::size_t whole = chunk.size() - chunk.size() % 3;
  Base64::append(chunk.substr(0, whole), out);
  carry_.assign(chunk.substr(whole));
}

void Base64Encoder::finish(std::string& out) {
  Base64::append(carry_, out);
  carry_.clear();
}
