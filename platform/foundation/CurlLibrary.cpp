#include "platform/foundation/CurlLibrary.h"

// The file name is the SONAME of the library the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
bool CurlLibrary::bind(std::string& error) {
  SharedLibrary library;
  if (!library.open(ORVO_SONAME_CURL, error)) return false;
#define ORVO_CURL_BIND(name) \
  if (!library.bind(name, #name, error)) return false;
  ORVO_CURL_FUNCTIONS(ORVO_CURL_BIND)
#undef ORVO_CURL_BIND
  return true;
}
