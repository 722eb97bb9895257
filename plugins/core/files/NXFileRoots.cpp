/*
 * Keeps the canonical paths of four root directories and answers which of them holds a path and
 * whether it may be read or written. fill must run first; until then, and after clear, the roots
 * are empty strings. A type number is an index into the tables plus one, with 0 for no match, and
 * the read rule is built on that lookup.
 */
#include "plugins/core/files/NXFileRoots.h"

#include <string_view>

#include "host/KJPathUtil.h"

namespace {
// The order here, in kPrefixes, in the raw paths of fill and in NXFileRoots::Type must agree,
// since one index serves them all.
constexpr std::array<const char*, 4> kNames{"PRIVATE_WWW", "PRIVATE_DOCUMENTS", "PUBLIC_DOCUMENTS",
                                            "PUBLIC_DOWNLOADS"};
constexpr std::array<const char*, 4> kPrefixes{KJPathUtil::kWWWPrefix, KJPathUtil::kDocPrefix,
                                               KJPathUtil::kDocumentsPrefix,
                                               KJPathUtil::kDownloadsPrefix};

bool inRange(long type) {
  return type >= NXFileRoots::kWWW && type <= NXFileRoots::kPublicDownloads;
}
}  // namespace

void NXFileRoots::fill(const Ref<MVRAppContext>& context) {
  // Clearing first means a null context leaves no roots from an earlier fill.
  clear();
  if (context == nullptr) return;
  const auto& info = context->appInfo();
  const std::array<std::string, 4> raw{info->wwwPath(), info->documentPath(),
                                       KJPathUtil::runtimeDocumentPath(context),
                                       KJPathUtil::runtimeDownloadPath(context)};
  // Canonical like every path they are compared with.
  for (std::size_t i = 0; i < raw.size(); ++i)
    paths_[i] = KJPathUtil::confinedPath(raw[i], context);
}

void NXFileRoots::clear() {
  for (std::string& path : paths_) path.clear();
}

long NXFileRoots::getFSTypeWithRPath(const std::string& pagePath) {
  for (std::size_t i = 0; i < kPrefixes.size(); ++i) {
    if (pagePath.starts_with(kPrefixes[i])) return static_cast<long>(i) + 1;
  }
  return 0;
}

long NXFileRoots::getFSTypeWithAPath(const std::string& path) const {
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    // The first match wins, so a root nested in an earlier one reports the earlier type.
    if (KJPathUtil::isInside(path, paths_[i])) return static_cast<long>(i) + 1;
  }
  return 0;
}

const std::string& NXFileRoots::getFSTypeRoot(long type) const {
  // Static because the method returns a reference, which must outlive the call.
  static const std::string none;
  return inRange(type) ? paths_[static_cast<std::size_t>(type - 1)] : none;
}

std::string NXFileRoots::getFSTypeName(long type) {
  return inRange(type) ? kNames[static_cast<std::size_t>(type - 1)] : "Unkown File System";
}

bool NXFileRoots::allowRead(const std::string& path) const {
  return getFSTypeWithAPath(path) != 0;
}

bool NXFileRoots::allowWrite(const std::string& path) const {
  // These refusals come before the search below, so the package wins even where a document root
  // also holds the path.
  if (path.empty() || KJPathUtil::isInside(path, privateWWW()) || isWritableRoot(path))
    return false;
  for (const std::string* root : {&privateDocuments(), &publicDocuments(), &publicDownloads()}) {
    if (KJPathUtil::isInside(path, *root)) return true;
  }
  return false;
}

bool NXFileRoots::isWritableRoot(const std::string& path) const {
  // An unset root is an empty string, so without this test an empty path would count as a root.
  return !path.empty() &&
         (path == privateDocuments() || path == publicDocuments() || path == publicDownloads());
}

bool NXFileRoots::isRoot(const std::string& path) const {
  return isWritableRoot(path) || (!path.empty() && path == privateWWW());
}
