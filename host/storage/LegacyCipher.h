#pragma once

#include <optional>
#include <string>
#include <string_view>

// The cipher an older host used for its storage file: AES-128 in ECB mode with PKCS#7
// padding, the key being the 16 bytes of the key text. Kept only to read that old data.
class LegacyCipher {
 public:
  static constexpr std::size_t kKeyBytes = 16;

  // nullopt when the key is not 16 bytes, the input is not whole blocks, or the padding is
  // wrong (a different key or a damaged file).
  static std::optional<std::string> decrypt(std::string_view cipherText, std::string_view key);
};
