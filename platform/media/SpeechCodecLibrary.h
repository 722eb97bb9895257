// The speech codecs, opened on first use: LAME (recordings converted to MP3) and
// opencore-amrnb (AMR files to and from WAV). Only audio work needs them, so a process starts
// without mapping and relocating either. Every call goes through this table
// (`SpeechCodecLibrary::api().lame_init()`); each conversion calls `load` first and fails
// when a library is missing. A new function is added to the list below.
#pragma once

#include <lame/lame.h>

extern "C" {
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
}

#include <string>

#include "platform/foundation/SharedLibrary.h"

// X(library, function): the library is lame or amrnb.
#define ORVO_SPEECH_CODEC_FUNCTIONS(X)    \
  X(lame, lame_close)                     \
  X(lame, lame_encode_buffer)             \
  X(lame, lame_encode_buffer_interleaved) \
  X(lame, lame_encode_flush)              \
  X(lame, lame_init)                      \
  X(lame, lame_init_params)               \
  X(lame, lame_mp3_tags_fid)              \
  X(lame, lame_set_in_samplerate)         \
  X(lame, lame_set_num_channels)          \
  X(lame, lame_set_VBR)                   \
  X(amrnb, Decoder_Interface_Decode)      \
  X(amrnb, Decoder_Interface_exit)        \
  X(amrnb, Decoder_Interface_init)        \
  X(amrnb, Encoder_Interface_Encode)      \
  X(amrnb, Encoder_Interface_exit)        \
  X(amrnb, Encoder_Interface_init)

class SpeechCodecLibrary {
 public:
#define ORVO_SPEECH_CODEC_MEMBER(library, name) decltype(&::name) name = nullptr;
  ORVO_SPEECH_CODEC_FUNCTIONS(ORVO_SPEECH_CODEC_MEMBER)
#undef ORVO_SPEECH_CODEC_MEMBER

  // Opens both libraries once (any thread; later calls answer at once). Null when one of
  // them or of the functions is missing; `error`, when given, then says which.
  static const SpeechCodecLibrary* load(std::string* error = nullptr) {
    return LoadedTable<SpeechCodecLibrary>::load(error);
  }
  // The loaded table, for code reached only after a successful `load`.
  static const SpeechCodecLibrary& api() {
    return LoadedTable<SpeechCodecLibrary>::api();
  }

 private:
  friend class LoadedTable<SpeechCodecLibrary>;
  static constexpr const char* kLibraryName = "the speech codecs (libmp3lame, opencore-amrnb)";
  bool bind(std::string& error);
};
