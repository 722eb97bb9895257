#include "platform/graphics/VipsLibrary.h"

// The file name is the SONAME of the library the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
bool VipsLibrary::bind(std::string& error) {
  SharedLibrary library;
  if (!library.open(ORVO_SONAME_VIPS, error)) return false;
#define ORVO_VIPS_BIND(name) \
  if (!library.bind(name, #name, error)) return false;
  ORVO_VIPS_FUNCTIONS(ORVO_VIPS_BIND)
#undef ORVO_VIPS_BIND
  return true;
}
