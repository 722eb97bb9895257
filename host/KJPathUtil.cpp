/*
 * Converts between page paths and system paths, and invents or reserves names for output files. A
 * page path is first expanded by its prefix, URL form or calling page, then canonicalised and
 * accepted only inside one of the application's roots. Write checks and the output naming methods
 * build on that conversion, and reservations all end in one exclusive file creation. Apart from
 * the counter behind numbered names no state is kept; roots are read from the context on each
 * call.
 */
#include "host/KJPathUtil.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/PercentEncoding.h"

namespace fs = std::filesystem;

namespace {
struct Root {
  const char* prefix;  // null: no page prefix
  std::string path;
};

// Needs a non-null context. Order matters: conversion back to a page path takes the first prefixed
// root that contains the file. Roots with a null prefix only widen what confinement accepts.
std::vector<Root> rootsOf(const Ref<MVRAppContext>& context) {
  const auto& info = context->appInfo();
  return {
      {KJPathUtil::kWWWPrefix, info->wwwPath()},
      {KJPathUtil::kDocPrefix, info->documentPath()},
      {KJPathUtil::kDocumentsPrefix, info->publicDocumentsPath()},
      {KJPathUtil::kDownloadsPrefix, info->downloadsPath()},
      {nullptr, info->dataPath()},
      {nullptr, info->logPath()},
      {nullptr, info->tmpPath()},
  };
}

// Invented names carry the wall-clock time in milliseconds.
std::string millisecondsNow() {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

// Resolves links in the part of the path that exists and cleans the rest lexically, so a file not
// yet created can still be checked. A failure gives the empty text, which isInside rejects.
std::string canonical(const fs::path& path) {
  std::error_code error;
  fs::path result = fs::weakly_canonical(path, error);
  return error ? std::string() : result.lexically_normal().string();
}

// The folder of the calling page, from its base URL; the package when there is none.
fs::path pageFolder(const std::string& basePath, const Ref<MVRAppContext>& context) {
  std::string base = basePath;
  if (base.starts_with("file://")) base = PercentEncoding::decode(base.substr(7)).value_or("");
  if (base.empty() || base.front() != '/') return context->appInfo()->wwwPath();
  fs::path folder(base);
  return base.back() == '/' ? folder : folder.parent_path();
}

// Only expands the path; the result may still point anywhere and must pass confinedPath before
// use. The path must not be empty, since its first character is read.
fs::path unconfined(const std::string& path, const std::string& basePath,
                    const Ref<MVRAppContext>& context) {
  for (const Root& root : rootsOf(context)) {
    std::string_view prefix = root.prefix ? root.prefix : "";
    if (prefix.empty()) continue;
    if (path.starts_with(prefix)) return fs::path(root.path) / path.substr(prefix.size());
    // The bare prefix without its slash, such as "_doc", names the root itself.
    if (path == prefix.substr(0, prefix.size() - 1)) return root.path;
  }
  if (path.starts_with("file://")) {
    std::string rest = path.substr(7);
    // Skips the nine letters of "localhost" and keeps the slash, so the rest stays an absolute
    // path.
    if (rest.starts_with("localhost/")) rest = rest.substr(9);
    return PercentEncoding::decode(rest).value_or("");
  }
  if (path.front() == '/') return path;
  // Other URL schemes are not files; the empty path makes the conversion fail.
  if (path.find("://") != std::string::npos) return {};
  return pageFolder(basePath, context) / path;
}
}  // namespace

bool KJPathUtil::isInside(const std::string& path, const std::string& root) {
  if (path.empty() || root.empty()) return false;
  fs::path child(path);
  fs::path parent(root);
  // Compares component by component, so "/data/docs" is not inside "/data/doc" although the text
  // begins the same.
  auto mismatch = std::mismatch(parent.begin(), parent.end(), child.begin(), child.end());
  // A trailing separator on the root shows up as one empty last component.
  return mismatch.first == parent.end() ||
         (std::next(mismatch.first) == parent.end() && mismatch.first->empty());
}

std::string KJPathUtil::confinedPath(const std::string& path, const Ref<MVRAppContext>& context) {
  if (context == nullptr || path.empty()) return "";
  std::string resolved = canonical(path);
  for (const Root& root : rootsOf(context)) {
    // Roots are canonicalised too, since a root reached through a link would otherwise never match
    // the resolved path.
    if (isInside(resolved, canonical(root.path))) return resolved;
  }
  return "";
}

std::string KJPathUtil::h5Path2SysPath_basePath_context(const std::string& path,
                                                        const std::string& basePath,
                                                        const Ref<MVRAppContext>& context) {
  // An embedded null character is refused because system calls would read the path only up to it.
  if (context == nullptr || path.empty() || path.find('\0') != std::string::npos) return "";
  fs::path system = unconfined(path, basePath, context);
  return system.empty() ? "" : confinedPath(system.string(), context);
}

std::string KJPathUtil::relativePath_withContext(const std::string& path,
                                                 const Ref<MVRAppContext>& context) {
  std::string resolved = confinedPath(path, context);
  if (resolved.empty()) return "";
  for (const Root& root : rootsOf(context)) {
    std::string rootPath = canonical(root.path);
    if (root.prefix == nullptr || !isInside(resolved, rootPath)) continue;
    std::string rest = fs::path(resolved).lexically_relative(rootPath).string();
    // The root itself is "." relative to itself and answers just the prefix, such as "_doc/".
    return std::string(root.prefix) + (rest == "." ? "" : rest);
  }
  return resolved;
}

bool KJPathUtil::allowsWritePath_withContext(const std::string& path,
                                             const Ref<MVRAppContext>& context) {
  std::string resolved = confinedPath(path, context);
  // A non-empty result already proves the context is not null, so it can be used here.
  return !resolved.empty() && !isInside(resolved, canonical(context->appInfo()->wwwPath()));
}

std::string KJPathUtil::uniqueFileNameWithPrefix_ext_inPath_create(const std::string& prefix,
                                                                   const std::string& ext,
                                                                   const std::string& folder,
                                                                   bool create) {
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  std::string path = reserveFileName_ext_inPath(prefix + millisecondsNow(), ext, folder);
  // Without the reservation the name was free only at this moment; another caller may take it
  // afterwards.
  if (!create && !path.empty()) fs::remove(path, ignored);
  return path;
}

std::string KJPathUtil::reserveFileName_ext_inPath(const std::string& stem, const std::string& ext,
                                                   const std::string& folder) {
  // Shared by all callers in the process, so competing callers tend to try different numbers.
  // Numbers may skip: from a fresh counter the second try is "_1" (0 + 1) and the third "_3" (1 +
  // 2).
  static std::atomic<unsigned> counter{0};
  const std::string suffix = ext.empty() ? "" : "." + ext;
  for (unsigned attempt = 0;; ++attempt) {
    std::string name =
        stem + (attempt == 0 ? "" : "_" + std::to_string(counter.fetch_add(1) + attempt));
    fs::path candidate = fs::path(folder) / (name + suffix);
    // O_EXCL makes the claim atomic: two callers never get the same name.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate.string();
    }
    // Only a name already taken is worth another try; other errors, such as a missing folder,
    // would repeat. The limit keeps the loop finite.
    if (errno != EEXIST || attempt > 1000) return "";
  }
}

std::string KJPathUtil::standardizingPath(const std::string& path) {
  if (path.empty()) return "";
  std::string clean = fs::path(path).lexically_normal().string();
  // "/a/./b/../c/" becomes "/a/c"; the length test keeps the root "/" from turning empty.
  if (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean;
}

bool KJPathUtil::isFile(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

std::string KJPathUtil::getMimeTypeFromPath(const std::string& path) {
  static const std::array<std::pair<const char*, const char*>, 24> types{{
      {"txt", "text/plain"},
      {"html", "text/html"},
      {"htm", "text/html"},
      {"css", "text/css"},
      {"js", "application/javascript"},
      {"json", "application/json"},
      {"xml", "text/xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"heic", "image/heic"},
      {"bmp", "image/bmp"},
      {"svg", "image/svg+xml"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
      {"amr", "audio/amr"},
      {"aac", "audio/aac"},
      {"mp4", "video/mp4"},
      {"mov", "video/quicktime"},
      {"pdf", "application/pdf"},
      {"zip", "application/zip"},
      {"m4a", "audio/mp4"},
  }};
  std::string ext = ASCIIText::lowercased(fs::path(path).extension().string());
  // Removes the dot: "A.JPG" gives ".jpg", then "jpg". A name without an extension matches no
  // entry.
  if (!ext.empty()) ext.erase(0, 1);
  for (const auto& [extension, type] : types) {
    if (ext == extension) return type;
  }
  return "";
}

std::string KJPathUtil::runtimeDocumentPath(const Ref<MVRAppContext>& context) {
  return context == nullptr ? "" : context->appInfo()->publicDocumentsPath();
}

std::string KJPathUtil::runtimeDownloadPath(const Ref<MVRAppContext>& context) {
  return context == nullptr ? "" : context->appInfo()->downloadsPath();
}

bool KJPathUtil::ensureDirExist(const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code error;
  fs::create_directories(folder, error);
  // The folder's state decides, not the creation error, so an existing folder succeeds and a file
  // of that name fails.
  return fs::is_directory(folder, error);
}

std::string KJPathUtil::absolutePath_prefix_suffix_allowSameName_context(
    const std::string& path, const std::string& prefix, const std::string& suffix,
    bool allowSameName, const Ref<MVRAppContext>& context, bool* reserved) {
  if (reserved != nullptr) *reserved = false;
  std::string system = h5Path2SysPath_basePath_context(path, "", context);
  if (system.empty()) return "";
  std::error_code ignored;
  // A path naming a file: with suffix "amr", "_doc/rec" ends in "rec.amr" while "_doc/rec.wav"
  // keeps its name.
  if (path.back() != '/' && !fs::is_directory(system, ignored)) {
    if (fs::path(system).has_extension() || suffix.empty()) return system;
    return system + "." + suffix;
  }
  const std::string invented = (fs::path(system) / (prefix + millisecondsNow() + "." + suffix));
  // Checked before anything is made: a refused folder (the package) stays untouched.
  if (allowSameName || !allowsWritePath_withContext(system, context)) return invented;
  std::string claimed = uniqueFileNameWithPrefix_ext_inPath_create(prefix, suffix, system, true);
  if (reserved != nullptr) *reserved = !claimed.empty();
  // When no reservation could be made the computed name is still answered, with `reserved` left
  // false.
  return claimed.empty() ? invented : claimed;
}

std::string KJPathUtil::uniqueNameInAppDocHasPrefix_suffix_context(
    const std::string& prefix, const std::string& suffix, const Ref<MVRAppContext>& context) {
  if (context == nullptr) return "";
  return uniqueFileNameWithPrefix_ext_inPath_create(prefix, suffix,
                                                    context->appInfo()->documentPath(), true);
}

std::string KJPathUtil::getUpOneLevelUrl(const std::string& url) {
  const std::size_t slash = url.rfind('/');
  return slash == std::string::npos ? "" : url.substr(0, slash + 1);
}

std::string KJPathUtil::absolutePath_suggestedPath_suggestedFilename_prefix_suffix_context(
    const std::string& path, const std::string& suggestedPath, const std::string& suggestedFilename,
    const std::string& prefix, const std::string& suffix, const Ref<MVRAppContext>& context) {
  // The caller's own path wins; the suggested one is used only when it is empty.
  const std::string& page = path.empty() ? suggestedPath : path;
  if (page.empty()) return "";
  const std::string system = h5Path2SysPath_basePath_context(page, "", context);
  if (system.empty() || !allowsWritePath_withContext(system, context)) return "";
  std::error_code ignored;
  fs::path folder = system;
  fs::path name = suggestedFilename;
  // For a path naming a file, the name comes from the converted path and the suggested name is
  // ignored.
  if (page.back() != '/' && !fs::is_directory(system, ignored)) {
    folder = fs::path(system).parent_path();
    name = fs::path(system).filename();
  } else if (suggestedFilename.empty()) {
    name = prefix + millisecondsNow() + (suffix.empty() ? "" : "." + suffix);
  }
  const std::string plain = name.string();
  // A separator or dot name could leave the checked folder, so the name must be a single
  // component. The folder is created last in this test, so a rejected name creates nothing.
  if (plain.empty() || plain == "." || plain == ".." || plain.find('/') != std::string::npos ||
      plain.find('\0') != std::string::npos || !ensureDirExist(folder.string())) {
    return "";
  }
  std::string ext = name.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  // Splits at the last dot, so a taken "a.tar.gz" is retried as "a.tar_1.gz" and keeps its
  // extension.
  return reserveFileName_ext_inPath(name.stem().string(), ext, folder.string());
}
