#include "platform/photos/ExifLibrary.h"

// The file name is the SONAME of the library the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
bool ExifLibrary::bind(std::string& error) {
  SharedLibrary library;
  if (!library.open(ORVO_SONAME_EXIF, error)) return false;
#define ORVO_EXIF_BIND(name) \
  if (!library.bind(name, #name, error)) return false;
  ORVO_EXIF_FUNCTIONS(ORVO_EXIF_BIND)
#undef ORVO_EXIF_BIND
  return true;
}
