// AMR or WAV file bytes through the AMR/WAV converter (the program's name picks the direction:
// fuzz_amr_file reads AMR, fuzz_wav_file reads WAV): the reader stays inside its buffers and
// the file, and the file written holds exactly the frames counted.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plugins/media/audio/AmrWavCodec.h"
#include "tests/fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {
struct Direction {
  const char* input;
  const char* output;
  int (*convert)(const char* from, const char* to);
  std::uintmax_t headerBytes;
  std::uintmax_t frameBytes;
};

constexpr Direction kAmrToWav{"in.amr", "out.wav", amrwav::amrFileToWavFile, 48, 320};
constexpr Direction kWavToAmr{"in.wav", "out.amr", amrwav::wavFileToAmrFile, 6, 32};

const Direction* direction = nullptr;
fs::path folder;

// A WAV reading no frame may leave the AMR header alone; every other output is exact.
bool sizeAgrees(std::uintmax_t size, std::uintmax_t count) {
  if (direction == &kWavToAmr && count == 0) return true;
  return size == direction->headerBytes + count * direction->frameBytes;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  const std::string program = fs::path((*argv)[0]).filename().string();
  direction = program.find("wav_file") != std::string::npos ? &kWavToAmr : &kAmrToWav;
  std::string pattern = (fs::temp_directory_path() / "orvo-fuzz-amrwav-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fuzzFail("cannot make a scratch folder");
  folder = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path in = folder / direction->input;
  const fs::path out = folder / direction->output;
  std::ofstream(in, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::error_code error;
  fs::remove(out, error);
  const auto count = static_cast<std::uintmax_t>(direction->convert(in.c_str(), out.c_str()));
  if (!fs::exists(out, error)) return 0;
  if (!sizeAgrees(fs::file_size(out, error), count)) {
    fuzzFail("the frame count and the file disagree");
  }
  return 0;
}
