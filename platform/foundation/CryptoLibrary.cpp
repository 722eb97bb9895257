#include "platform/foundation/CryptoLibrary.h"

// The file name is the SONAME of the library the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
bool CryptoLibrary::bind(std::string& error) {
  SharedLibrary library;
  if (!library.open(ORVO_SONAME_CRYPTO, error)) return false;
#define ORVO_CRYPTO_BIND(name) \
  if (!library.bind(name, #name, error)) return false;
  ORVO_CRYPTO_FUNCTIONS(ORVO_CRYPTO_BIND)
#undef ORVO_CRYPTO_BIND
  return true;
}
