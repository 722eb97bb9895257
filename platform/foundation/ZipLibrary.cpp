#include "platform/foundation/ZipLibrary.h"

// The file name is the SONAME of the library the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
bool ZipLibrary::bind(std::string& error) {
  SharedLibrary library;
  if (!library.open(ORVO_SONAME_ZIP, error)) return false;
#define ORVO_ZIP_BIND(name) \
  if (!library.bind(name, #name, error)) return false;
  ORVO_ZIP_FUNCTIONS(ORVO_ZIP_BIND)
#undef ORVO_ZIP_BIND
  return true;
}
