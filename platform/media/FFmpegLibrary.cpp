#include "platform/media/FFmpegLibrary.h"

#include <array>

namespace {

// The file names are the SONAMEs of the libraries the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
enum Library { avformat, avcodec, avutil, swresample, swscale, kLibraryCount };
constexpr std::array<const char*, kLibraryCount> kFileNames = {
    ORVO_SONAME_AVFORMAT, ORVO_SONAME_AVCODEC, ORVO_SONAME_AVUTIL, ORVO_SONAME_SWRESAMPLE,
    ORVO_SONAME_SWSCALE};

}  // namespace

bool FFmpegLibrary::bind(std::string& error) {
  std::array<SharedLibrary, kLibraryCount> libraries;
  for (int library = 0; library < kLibraryCount; ++library) {
    if (!libraries[library].open(kFileNames[library], error)) return false;
  }
#define ORVO_FFMPEG_BIND(library, name) \
  if (!libraries[library].bind(name, #name, error)) return false;
  ORVO_FFMPEG_FUNCTIONS(ORVO_FFMPEG_BIND)
#undef ORVO_FFMPEG_BIND
  return true;
}
