#include "platform/foundation/IcuLibrary.h"

// The name a function has in the library: its version suffix applied first.
#define ORVO_ICU_SYMBOL(name) ORVO_ICU_TEXT(name)
#define ORVO_ICU_TEXT(name) #name

// The file name is the SONAME of the i18n library the build compiled against
// (platform/CMakeLists.txt); the common library's functions are found through it, as it
// depends on that one.
bool IcuLibrary::bind(std::string& error) {
  SharedLibrary library;
  if (!library.open(ORVO_SONAME_ICUI18N, error)) return false;
#define ORVO_ICU_BIND(name) \
  if (!library.bind(name, ORVO_ICU_SYMBOL(name), error)) return false;
  ORVO_ICU_FUNCTIONS(ORVO_ICU_BIND)
#undef ORVO_ICU_BIND
  return true;
}
