/*
 * Opens the three libraries in turn and then fills every function pointer of the table from them,
 * giving up at the first library or function that fails.
 */
#include "platform/graphics/FontLibrary.h"

#include <array>

namespace {

// The SONAMEs of the libraries the build compiled against (platform/CMakeLists.txt).
enum Library { fontconfig, freetype, pangoft2, kLibraryCount };
constexpr std::array<const char*, kLibraryCount> kFileNames = {
    ORVO_SONAME_FONTCONFIG, ORVO_SONAME_FREETYPE, ORVO_SONAME_PANGOFT2};

}  // namespace

bool FontLibrary::bind(std::string& error) {
  std::array<SharedLibrary, kLibraryCount> libraries;
  for (int library = 0; library < kLibraryCount; ++library) {
    if (!libraries[library].open(kFileNames[library], error)) return false;
  }
// One list entry gives both the member to fill and, stringized, the symbol to look up.
#define ORVO_FONT_BIND(library, name) \
  if (!libraries[library].bind(name, #name, error)) return false;
  ORVO_FONT_FUNCTIONS(ORVO_FONT_BIND)
#undef ORVO_FONT_BIND
  return true;
}
