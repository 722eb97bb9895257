#include "platform/graphics/DrawingLibrary.h"

#include <array>

namespace {

// The file names are the SONAMEs of the libraries the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
enum Library { cairo, pango, pangocairo, kLibraryCount };
constexpr std::array<const char*, kLibraryCount> kFileNames = {ORVO_SONAME_CAIRO, ORVO_SONAME_PANGO,
                                                               ORVO_SONAME_PANGOCAIRO};

}  // namespace

bool DrawingLibrary::bind(std::string& error) {
  std::array<SharedLibrary, kLibraryCount> libraries;
  for (int library = 0; library < kLibraryCount; ++library) {
    if (!libraries[library].open(kFileNames[library], error)) return false;
  }
#define ORVO_DRAWING_BIND(library, name) \
  if (!libraries[library].bind(name, #name, error)) return false;
  ORVO_DRAWING_FUNCTIONS(ORVO_DRAWING_BIND)
#undef ORVO_DRAWING_BIND
  return true;
}
