#include "platform/foundation/PlistLibrary.h"

// The file name is the SONAME of the library the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
bool PlistLibrary::bind(std::string& error) {
  SharedLibrary library;
  if (!library.open(ORVO_SONAME_PLIST, error)) return false;
#define ORVO_PLIST_BIND(name) \
  if (!library.bind(name, #name, error)) return false;
  ORVO_PLIST_FUNCTIONS(ORVO_PLIST_BIND)
#undef ORVO_PLIST_BIND
  return true;
}
