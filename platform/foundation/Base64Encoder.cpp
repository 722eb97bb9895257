#include "platform/foundation/Base64Encoder.h"

#include "platform/foundation/Base64.h"

std::string Base64Encoder::update(std::string_view chunk) {
  carry_.append(chunk);
  const std::size_t whole = carry_.size() - carry_.size() % 3;
  std::string encoded = Base64::encode(std::string_view(carry_).substr(0, whole));
  carry_.erase(0, whole);
  return encoded;
}

std::string Base64Encoder::finish() {
  std::string encoded = Base64::encode(carry_);
  carry_.clear();
  return encoded;
}
