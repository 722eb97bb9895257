#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/objc/NSObject.h"
#include "platform/photos/PHAsset.h"

// Which library asset each picture a pick wrote came from, so a later pick can preselect
// the assets behind the files a page hands back. Files are keyed by their short path: the
// part from the application's identifier on, so a file URL and a system path of the same file
// meet. Kept in memory for the gallery's life. Any thread.
class NXGallerySelection : public NSObject {
  OBJC_CLASS(NXGallerySelection, NSObject);

  // The text of `path` from the first occurrence of `appID`; empty when it does not occur.
  static std::string shortPath_appID(const std::string& path, const std::string& appID);

  void saveShortPath_withAsset(const std::string& path, const std::string& appID,
                               const Ref<PHAsset>& asset);
  // The assets recorded for `paths`, in their order; paths without an entry are skipped.
  std::vector<Ref<PHAsset>> assetsForPaths_appID(const std::vector<std::string>& paths,
                                                 const std::string& appID) const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, Ref<PHAsset>> assets_;
};
