// Media file bytes through probing: the asset and its tracks, and the host's video
// information (size, transform, orientation, rates).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/media/ZVVideoInfoModel.h"
#include "platform/media/MediaAsset.h"
#include "tests/fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {
// The one file that each input overwrites; its name stays the same whatever format the bytes have.
fs::path& clipPath() {
  static fs::path path;
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "orvo-fuzz-media-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fuzzFail("cannot make a scratch folder");
  clipPath() = fs::path(pattern) / "clip.mp4";
  // clipPath() was called before this registration, so the static path still exists when the
  // handler runs at exit. The parent is removed, which takes the scratch folder with the clip.
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(clipPath().parent_path(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Truncation drops the tail of a longer earlier input, and the temporary stream closes here,
  // before the file is probed.
  std::ofstream(clipPath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (auto asset = MediaAsset::assetWithPath(clipPath())) {
    for (const auto& track : asset->tracks()) {
      track->mediaType();
      track->naturalSize();
      track->preferredTransform();
    }
  }
  // A null result, here or for the asset, is an accepted outcome for bytes that are no video.
  if (auto info = ZVVideoInfoModel::getVideoInfoByPath(clipPath())) info->orientationType();
  return 0;
}
