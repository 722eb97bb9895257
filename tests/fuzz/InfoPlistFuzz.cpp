// Info.plist bytes through the package reader (size and depth bounds, libplist, conversion)
// and the URL-type lookup the payment channels make.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/MVRInfoDictionary.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {
// Holds the scratch folder's path, set once at initialization and shared by every input.
std::filesystem::path& package() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvo-fuzz-XXXXXX").string();
  // mkdtemp() replaces the X's in place, so afterwards the string holds the real folder name.
  if (::mkdtemp(pattern.data()) == nullptr) fuzzFail("cannot make a scratch folder");
  package() = pattern;
  // Registered after package() was first called, so at exit this runs before the static path is
  // destroyed.
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(package(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The temporary stream closes at the end of this statement, so the reader below finds the whole
  // file.
  std::ofstream(package() / "Info.plist", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const auto info = MVRInfoDictionary::read(package().string());
  if (!info.is_object()) fuzzFail("an info dictionary that is not a dictionary");
  for (const char* name : {"alixpay", "weixin"}) MVRInfoDictionary::firstURLSchemeNamed(info, name);
  return 0;
}
