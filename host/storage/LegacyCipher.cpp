/*
 * Deciphers a whole buffer in one call through the EVP functions. The library is loaded before a
 * context is made, so the deleter has one to call, and a failure at any step gives nullopt rather
 * than partial text.
 */
#include "host/storage/LegacyCipher.h"

#include <climits>
#include <memory>

#include "platform/foundation/CryptoLibrary.h"

namespace {

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const {
    CryptoLibrary::api().EVP_CIPHER_CTX_free(context);
  }
};

constexpr std::size_t kBlockBytes = 16;

}  // namespace

std::optional<std::string> LegacyCipher::decrypt(std::string_view cipherText,
                                                 std::string_view key) {
  // The upper limit is there because EVP_DecryptUpdate takes its length as an int.
  if (key.size() != kKeyBytes || cipherText.empty() || cipherText.size() % kBlockBytes != 0 ||
      cipherText.size() > INT_MAX) {
    return std::nullopt;
  }
  const CryptoLibrary* crypto = CryptoLibrary::load();
  if (crypto == nullptr) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(crypto->EVP_CIPHER_CTX_new());
  if (!context || crypto->EVP_DecryptInit_ex(context.get(), crypto->EVP_aes_128_ecb(), nullptr,
                                             reinterpret_cast<const unsigned char*>(key.data()),
                                             nullptr) != 1) {
    return std::nullopt;
  }
  // Leaves a block of spare room for EVP. For 32 bytes of input the buffer is 48: the update
  // writes 16 and holds back the last block, then the final step checks the padding and adds 0 to
  // 15 bytes.
  std::string plain(cipherText.size() + kBlockBytes, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int written = 0;
  int finalWritten = 0;
  if (crypto->EVP_DecryptUpdate(context.get(), out, &written,
                                reinterpret_cast<const unsigned char*>(cipherText.data()),
                                static_cast<int>(cipherText.size())) != 1 ||
      crypto->EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) != 1) {
    return std::nullopt;
  }
  plain.resize(static_cast<std::size_t>(written + finalWritten));
  return plain;
}
