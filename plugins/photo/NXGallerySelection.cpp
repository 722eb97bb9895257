/*
 * Maps exported files to their library assets under a mutex; saving and looking up both shorten
 * the path with shortPath_appID, so they meet only when given the same identifier.
 */
#include "plugins/photo/NXGallerySelection.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXGallerySelection) {}

std::string NXGallerySelection::shortPath_appID(const std::string& path, const std::string& appID) {
  if (appID.empty()) return "";
  const auto at = path.find(appID);
  return at == std::string::npos ? "" : path.substr(at);
}

void NXGallerySelection::saveShortPath_withAsset(const std::string& path, const std::string& appID,
                                                 const Ref<PHAsset>& asset) {
  const std::string key = shortPath_appID(path, appID);
  // An empty key means the identifier is not in the path; storing it would let unrelated paths
  // share one entry.
  if (key.empty() || asset == nullptr) return;
  std::lock_guard<std::mutex> guard(lock_);
  assets_[key] = asset;
}

std::vector<Ref<PHAsset>> NXGallerySelection::assetsForPaths_appID(
    const std::vector<std::string>& paths, const std::string& appID) const {
  std::vector<Ref<PHAsset>> found;
  std::lock_guard<std::mutex> guard(lock_);
  for (const std::string& path : paths) {
    const auto entry = assets_.find(shortPath_appID(path, appID));
    if (entry != assets_.end()) found.push_back(entry->second);
  }
  return found;
}
