/*
 * Turns a batch of creation requests into files and index rows, keeping a journal so that a failed
 * batch can be taken back. write() picks a starting number and passes that one counter through
 * place() for each request in turn; place() checks the kind, claims a name through reserve(),
 * fills the file and probes it into a record. made_ notes a file as soon as its name is claimed,
 * so undo() also covers a half-written one. The index is written last, once the files of the whole
 * batch are in place.
 */
#include "platform/photos/PHLibraryWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/ImageSource.h"
#include "platform/photos/PHMediaProbe.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDomain = "PHPhotosErrorDomain";
constexpr long kInvalidResource = 3302;
constexpr long kWriteFailed = 3301;

Ref<NSError> failure(long code, const std::string& description) {
  return NSError::errorWithDomain(kDomain, code, description);
}

// "IMG_0042.JPG" gives 42; other names -1.
int numberOf(const std::string& name) {
  // Nine characters is the shortest name that can match: "IMG_", four digits and the dot.
  if (name.size() < 9 || name.compare(0, 4, "IMG_") != 0) return -1;
  const auto dot = name.find('.', 4);
  // Between four and nine digits: nine keep both the number and the one after it within an int.
  if (dot == std::string::npos || dot - 4 < 4 || dot - 4 > 9) return -1;
  int number = 0;
  for (std::size_t i = 4; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Moves a file, across file systems too; false (the source left in place) on failure.
bool moveFile(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  std::error_code error;
  // The target may be the empty claim reserve() left there, so the copy has to be allowed to
  // overwrite it.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  fs::remove(from, error);
  return true;
}

}  // namespace

std::string PHLibraryWriter::extensionOfImage(const ImageBytes& data) {
  auto source = ImageSource::open(data);
  if (source == nullptr) return "";
  switch (source->format()) {
    case ImageFormat::JPEG:
      return "JPG";
    case ImageFormat::PNG:
      return "PNG";
    case ImageFormat::GIF:
      return "GIF";
    case ImageFormat::WebP:
      return "WEBP";
    case ImageFormat::HEIF:
      return "HEIC";
  }
  return "";
}

int PHLibraryWriter::nextNumber(const std::string& folder) {
  // Starting from 0 makes an empty or unreadable folder answer 1. The extension plays no part:
  // IMG_0007.JPG and IMG_0042.PNG together give 43.
  int highest = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    highest = std::max(highest, numberOf(it->path().filename().string()));
  }
  return highest + 1;
}

std::string PHLibraryWriter::reserve(int& number, const std::string& extension) {
  // Bounded: a folder full of every number is not worth looping over.
  for (int tries = 0; tries < 100000; ++tries, ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.", number);
    const std::string path = (fs::path(folder_) / (name + extension)).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      // Steps past the claimed number, so the next request of the batch does not try it again.
      ++number;
      return path;
    }
    // A taken name is the one failure a higher number can cure; a missing folder or a denied write
    // ends the search at once.
    if (errno != EEXIST) return "";
  }
  return "";
}

// Carries out one request and fills `record` for the index. It does not tidy up after itself: once
// the name is claimed, a failure leaves the file to write(), which calls undo().
Ref<NSError> PHLibraryWriter::place(const PHAssetCreationRequest& request, int& number,
                                    PHAssetRecord& record) {
  const bool fromFile = !request.sourcePath().empty();
  std::string extension;
  if (fromFile) {
    extension = upper(fs::path(request.sourcePath()).extension().string());
    if (!extension.empty()) extension.erase(0, 1);
    std::error_code error;
    if (!fs::is_regular_file(request.sourcePath(), error)) {
      return failure(kInvalidResource, "The resource file does not exist.");
    }
  } else {
    extension = extensionOfImage(request.data());
  }
  // kindOfName() needs a name with something before the dot, hence the "x."; it lowers the case
  // itself, so "JPG" is found as "jpg".
  auto kind = PHMediaProbe::kindOfName("x." + extension);
  // The kind found must agree with the declared resource type: a video request naming a .png file
  // is refused before a name is claimed.
  const long expected = request.resourceType() == PHAssetResourceTypeVideo ? PHAssetMediaTypeVideo
                                                                           : PHAssetMediaTypeImage;
  if (extension.empty() || !kind || kind->first != expected) {
    return failure(kInvalidResource, "The resource is not a supported photo or video.");
  }
  const std::string path = reserve(number, extension);
  if (path.empty()) return failure(kWriteFailed, "No file name could be reserved.");
  // Recorded before any bytes are written, so that undo() removes the claim even when the write
  // below fails.
  made_.push_back({path, ""});
  bool written;
  if (fromFile && request.movesFile()) {
    written = moveFile(request.sourcePath(), path);
    // Set after a successful move only. With movedFrom empty, undo() deletes the claim and leaves
    // the source where it is.
    if (written) made_.back().movedFrom = request.sourcePath();
  } else if (fromFile) {
    std::error_code error;
    fs::copy_file(request.sourcePath(), path, fs::copy_options::overwrite_existing, error);
    written = !error;
  } else {
    const auto& data = request.data();
    written = AtomicFile::write(
        path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  }
  if (!written) return failure(kWriteFailed, "The asset could not be written.");

  std::error_code error;
  // The name, size and time must be set before the probe: it picks the kind from `filename` and
  // sizes its read by `fileSize`.
  record.path = fs::path(path).filename().string();
  record.filename = record.path;
  record.fileSize = static_cast<std::int64_t>(fs::file_size(path, error));
  const auto modified = fs::last_write_time(path, error);
  record.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::file_clock::to_sys(modified).time_since_epoch())
                        .count();
  // `modified` is in nanoseconds, the probe's fallback date in seconds.
  if (!PHMediaProbe::probe(path, static_cast<double>(record.modified) / 1e9, record)) {
    return failure(kInvalidResource, "The resource is not a supported photo or video.");
  }
  // After the probe, which writes creationDate itself, so that a date given by the request wins
  // over one found in the file.
  if (request.creationDate) record.creationDate = request.creationDate->timeIntervalSince1970();
  // Keeps the identifier the caller already holds through the placeholder; the store would
  // otherwise make a new one.
  record.localIdentifier = request.placeholderForCreatedAsset()->localIdentifier();
  return nullptr;
}

Ref<NSError> PHLibraryWriter::write(const std::vector<Ref<PHAssetCreationRequest>>& requests) {
  std::error_code error;
  fs::create_directories(folder_, error);
  int number = nextNumber(folder_);
  std::vector<PHAssetRecord> records;
  for (const auto& request : requests) {
    PHAssetRecord record;
    if (Ref<NSError> failed = place(*request, number, record)) {
      undo();
      return failed;
    }
    records.push_back(std::move(record));
  }
  if (!store_.write(records, {}, std::nullopt)) {
    undo();
    return failure(kWriteFailed, store_.lastError());
  }
  // The files now belong to the index, so the journal is dropped; a later failed write must not
  // undo them.
  made_.clear();
  return nullptr;
}

void PHLibraryWriter::undo() {
  // Newest first, the reverse of the order in which the files were made.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    std::error_code error;
    if (!it->movedFrom.empty() && moveFile(it->path, it->movedFrom)) continue;
    fs::remove(it->path, error);
  }
  made_.clear();
}
