/*
 * Gathers the downloaded bytes of one pick and turns them into copies on disk in pick order,
 * whatever order they arrive in. expect sets the URLs and an empty slot for each; commit then
 * fills a slot under the lock and writes the run of filled slots that starts at the next unwritten
 * one. Names are reserved inside that same loop, so clashes between equal names are settled in
 * pick order too. The first failure ends the pick, and later commits answer with an empty outcome.
 */
#include "plugins/core/files/NXFilePick.h"

#include <chrono>
#include <filesystem>

#include "host/KJPathUtil.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/uikit/UIDocument.h"

namespace {

constexpr const char* kInventedPrefix = "dowload";
constexpr const char* kUnknownExtension = "unknow";

// The document's own name: a cloud placeholder stands for the document it downloads.
std::string documentName(const std::string& url) {
  // The query and fragment go first, because a slash inside them would be taken for the last path
  // separator.
  const std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string_view suffix = UIDocument::kCloudSuffix;
  // Strictly longer, so a name that is nothing but the suffix is not cut down to an empty one.
  if (name.size() > suffix.size() && name.ends_with(suffix))
    name.resize(name.size() - suffix.size());
  return name;
}

std::string inventedStem() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return kInventedPrefix + std::to_string(ms);
}

}  // namespace

NXFilePick::NXFilePick(std::string callbackId, std::string requestedName)
    : callbackId_(std::move(callbackId)), requestedName_(std::move(requestedName)) {}

void NXFilePick::expect(std::vector<std::string> urls) {
  std::lock_guard<std::mutex> lock(lock_);
  urls_ = std::move(urls);
  waiting_.assign(urls_.size(), std::nullopt);
}

NXFilePick::Outcome NXFilePick::commit(std::size_t index, std::string bytes,
                                       const std::string& folder) {
  std::lock_guard<std::mutex> lock(lock_);
  // Before expect has run there are no slots, so an index is out of range and nothing is stored.
  if (failed_ || index >= waiting_.size()) return {};
  waiting_[index] = std::move(bytes);
  // With three documents arriving as 2, 0, 1, the first commit writes nothing, the second writes
  // 0, and the third writes 1 and 2 and returns all three paths.
  while (next_ < waiting_.size() && waiting_[next_]) {
    const std::string target = reserveCopyPath(urls_[next_], folder);
    if (target.empty() || !AtomicFile::write(target, *waiting_[next_])) {
      // The name was already reserved in the folder, so a failed write must give it back.
      std::error_code ignored;
      if (!target.empty()) std::filesystem::remove(target, ignored);
      failed_ = true;
      waiting_.clear();
      return {true, std::nullopt};
    }
    copies_.push_back(target);
    waiting_[next_].reset();
    ++next_;
  }
  if (next_ < urls_.size()) return {};
  return {false, copies_};
}

std::optional<std::string> NXFilePick::safeName(const std::string& name) {
  std::string decoded = PercentEncoding::decode(name).value_or(name);
  // This has to follow the decoding, since "%00" becomes a NUL only there.
  std::erase(decoded, '\0');
  const auto slash = decoded.rfind('/');
  if (slash != std::string::npos) decoded = decoded.substr(slash + 1);
  if (decoded.empty() || decoded == "." || decoded == "..") return std::nullopt;
  return decoded;
}

std::string NXFilePick::reserveCopyPath(const std::string& documentURL,
                                        const std::string& folder) const {
  std::optional<std::string> name = safeName(requestedName_);
  if (!name) name = safeName(documentName(documentURL));
  std::string stem = name.value_or(inventedStem());
  std::string extension = kUnknownExtension;
  const auto dot = stem.rfind('.');
  if (dot != std::string::npos && dot > 0 && dot + 1 < stem.size()) {
    extension = stem.substr(dot + 1);
    stem.resize(dot);
  }
  const std::string path = KJPathUtil::reserveFileName_ext_inPath(stem, extension, folder);
  if (path.empty()) return "";
  // The rule above leaves no way out of the folder; this keeps it so whatever changes.
  if (!KJPathUtil::isInside(std::filesystem::weakly_canonical(path).string(),
                            std::filesystem::weakly_canonical(folder).string())) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return "";
  }
  return path;
}
