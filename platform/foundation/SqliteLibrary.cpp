#include "platform/foundation/SqliteLibrary.h"

// The file name is the SONAME of the library the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
bool SqliteLibrary::bind(std::string& error) {
  SharedLibrary library;
  if (!library.open(ORVO_SONAME_SQLITE3, error)) return false;
#define ORVO_SQLITE_BIND(name) \
  if (!library.bind(name, #name, error)) return false;
  ORVO_SQLITE_FUNCTIONS(ORVO_SQLITE_BIND)
#undef ORVO_SQLITE_BIND
  return true;
}
