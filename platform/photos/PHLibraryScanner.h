#pragma once

#include <string>
#include <vector>

#include "platform/photos/PHAssetFlags.h"
#include "platform/photos/PHLibraryStore.h"

// One pass over the library folder bringing the index up to date: new files are probed and
// added, files whose size or modification time changed are probed again, vanished or no
// longer readable files are removed, the user's marks are applied to every row, and the
// folders (at any depth, by their path below the library folder) become the albums. Links are not
// followed. All changes go into the store in one transaction. Runs on the library's queue.
class PHLibraryScanner {
 public:
  PHLibraryScanner(std::string folder, PHLibraryStore& store, PHAssetFlags flags)
      : folder_(std::move(folder)), store_(store), flags_(std::move(flags)) {}

  // True when the index changed; false when nothing did or the store refused the write.
  bool scan();

 private:
  struct Found {
    std::string path;
    std::string file;
    std::int64_t size;
    std::int64_t modified;
  };
  std::vector<Found> walk(std::vector<std::string>& albums) const;

  std::string folder_;
  PHLibraryStore& store_;
  PHAssetFlags flags_;
};
