#include "platform/media/SpeechCodecLibrary.h"

// The file names are the SONAMEs of the libraries the build compiled against
// (platform/CMakeLists.txt), so the headers and the loaded code always agree.
bool SpeechCodecLibrary::bind(std::string& error) {
  SharedLibrary lame;
  SharedLibrary amrnb;
  if (!lame.open(ORVO_SONAME_MP3LAME, error) || !amrnb.open(ORVO_SONAME_AMRNB, error)) {
    return false;
  }
#define ORVO_SPEECH_CODEC_BIND(library, name) \
  if (!library.bind(name, #name, error)) return false;
  ORVO_SPEECH_CODEC_FUNCTIONS(ORVO_SPEECH_CODEC_BIND)
#undef ORVO_SPEECH_CODEC_BIND
  return true;
}
