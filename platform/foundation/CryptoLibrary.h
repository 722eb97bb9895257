// OpenSSL's libcrypto, opened on first use: its relocation alone (large tables of function
// pointers written at load) was the largest share of the page faults of a start, and only
// digests and the legacy storage file's cipher need it. Every libcrypto call in this tree goes
// through this table (`CryptoLibrary::api().EVP_md5()`); entry points call `load` first and
// answer with an error when it is missing. A new function is added to the list.
#pragma once

#include <openssl/evp.h>

#include <string>

#include "platform/foundation/SharedLibrary.h"

#define ORVO_CRYPTO_FUNCTIONS(X) \
  X(EVP_CIPHER_CTX_free)         \
  X(EVP_CIPHER_CTX_new)          \
  X(EVP_DecryptFinal_ex)         \
  X(EVP_DecryptInit_ex)          \
  X(EVP_DecryptUpdate)           \
  X(EVP_Digest)                  \
  X(EVP_DigestFinal_ex)          \
  X(EVP_DigestInit_ex)           \
  X(EVP_DigestUpdate)            \
  X(EVP_MD_CTX_free)             \
  X(EVP_MD_CTX_new)              \
  X(EVP_aes_128_ecb)             \
  X(EVP_md5)                     \
  X(EVP_sha1)                    \
  X(EVP_sha256)

class CryptoLibrary {
 public:
#define ORVO_CRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
  ORVO_CRYPTO_FUNCTIONS(ORVO_CRYPTO_MEMBER)
#undef ORVO_CRYPTO_MEMBER

  // Opens the library once (any thread; later calls answer at once). Null when it or one of
  // the functions is missing; `error`, when given, then says which.
  static const CryptoLibrary* load(std::string* error = nullptr) {
    return LoadedTable<CryptoLibrary>::load(error);
  }
  // The loaded table. Only for code reached after a successful `load`, or holding objects the
  // library made; a missing library here ends the process.
  static const CryptoLibrary& api() {
    return LoadedTable<CryptoLibrary>::api();
  }

 private:
  friend class LoadedTable<CryptoLibrary>;
  static constexpr const char* kLibraryName = "libcrypto";
  bool bind(std::string& error);
};
