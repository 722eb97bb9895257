// The file formats around AMR-NB speech coding (opencore-amrnb does the coding itself):
// single-channel AMR files ("#!AMR\n", then frames of one header byte and the speech bits of
// 20 ms at 8000 Hz) and 16-bit PCM WAV files. Every reader stays inside its 32-byte frame
// buffer and inside the file: a frame mode above 7 is refused, chunk walks end at the end of
// the file, and nothing is allocated from a size the file declares. Paths are UTF-8.
//
// Each conversion owns its streams, buffers and coder state, so conversions of different files
// may run at once on any threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace amrwav {

inline constexpr std::size_t kFrameSamples = 160;  // 20 ms at 8000 Hz
inline constexpr std::size_t kMaxFrameBytes = 32;  // mode 7, 12.2 kbit/s
inline constexpr std::size_t kWavHeaderBytes = 48;
inline constexpr char kAmrMagic[] = "#!AMR\n";
inline constexpr std::size_t kAmrMagicBytes = 6;

// What a WAV file's format chunk says; a file without one is taken as 8000 Hz mono PCM.
struct WavFormat {
  std::uint16_t tag = 1;  // 1 PCM (also inside a WAVE_FORMAT_EXTENSIBLE chunk)
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t bits = 16;
};

// The frame size, header included, of a mode 0-7; 0 for modes 8-15.
std::size_t amrFrameBytes(unsigned mode);

// WAV (16-bit PCM, any rate and channel count, resampled to 8000 Hz mono) -> AMR of mode 7
// frames. Answers the frames written; 0 when a file cannot be opened, the samples are not
// 16-bit PCM, or there is no "data" chunk (the AMR file then holds the magic alone).
int wavFileToAmrFile(const char* wavPath, const char* amrPath);
// AMR -> 8000 Hz mono WAV with the 48-byte header. Answers the frames written; 0 when the AMR
// file cannot be opened, lacks the magic or starts with a frame it cannot read, or the WAV
// file cannot be opened.
int amrFileToWavFile(const char* amrPath, const char* wavPath);

// Walks the chunks behind the RIFF header up to the first sample of the "data" chunk, reading
// the format chunk on the way. False when the file ends first.
bool skipWavHeaderToData(std::FILE* wav, WavFormat& format);
// 160 samples; answers 160 when the whole frame was read, else 0.
std::size_t readMonoPcmFrame(std::int16_t* samples, std::FILE* wav);
void writeMonoWavHeader(std::FILE* wav, std::uint32_t frames);
// Reads one frame, its header byte first; answers nonzero when it was read whole.
int readFirstAmrFrame(std::FILE* amr, std::uint8_t* frame, std::size_t& length,
                      std::uint8_t& header);
// Passes over bytes until one equals `header`, then reads the rest of a `length`-byte frame;
// 0 when the file ends first or cuts the frame short.
int readNextAmrFrame(std::FILE* amr, std::uint8_t* frame, std::size_t length, std::uint8_t header);

}  // namespace amrwav
