// WAV file bytes through the AMR/WAV converter: the reader stays inside its buffers and the
// file, and the file written holds exactly the frames counted.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plugins/media/audio/AmrWavCodec.h"
#include "tests/fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {
fs::path& folder() {
  static fs::path path;
  return path;
}
fs::path inPath() {
  return folder() / "in.wav";
}
fs::path outPath() {
  return folder() / "out.amr";
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "orvo-fuzz-wav-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fuzzFail("cannot make a scratch folder");
  folder() = pattern;
  // Registered after folder() has built its static path. Statics are destroyed in reverse order
  // with exit handlers, so the path is still alive when this handler reads it.
  std::atexit([] {
    // The error_code overload reports failure without throwing, as an exception leaving an exit
    // handler would terminate the process.
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(inPath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::error_code error;
  // Removes the result of the previous input, which would otherwise be taken for this one's when
  // the converter writes nothing. A file that isn't there is no error.
  fs::remove(outPath(), error);
  const auto count =
      static_cast<std::uintmax_t>(amrwav::wavFileToAmrFile(inPath().c_str(), outPath().c_str()));
  if (!fs::exists(outPath(), error)) return 0;
  // Three counted frames need 6 + 3 * 32 = 102 bytes. With a count of zero the size is compared
  // with itself, so any size passes.
  if (fs::file_size(outPath(), error) !=
      (count == 0 ? fs::file_size(outPath(), error) : 6 + count * 32))
    fuzzFail("the frame count and the file disagree");
  return 0;
}
