#pragma once

#include <string>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/photos/PHAssetCreationRequest.h"
#include "platform/photos/PHLibraryStore.h"

// Puts the assets of one library change into the library folder and the index: each gets
// the next free name IMG_nnnn.EXT (claimed with O_EXCL, so no existing file is ever
// replaced), its bytes written beside the claim and renamed over it (or its file moved
// there), then every new row goes into the index in one transaction. On any failure the
// files made so far are removed (a moved file is put back) and nothing is indexed. Runs on
// the library's queue.
class PHLibraryWriter {
 public:
  PHLibraryWriter(std::string folder, PHLibraryStore& store)
      : folder_(std::move(folder)), store_(store) {}

  // Null on success.
  Ref<NSError> write(const std::vector<Ref<PHAssetCreationRequest>>& requests);

  // "JPG", "PNG", "GIF", "WEBP" or "HEIC" for image bytes; empty for anything else.
  static std::string extensionOfImage(const ImageBytes& data);
  // The next IMG_ number after those of the files in `folder` (top level).
  static int nextNumber(const std::string& folder);

 private:
  struct Made {
    std::string path;
    std::string movedFrom;
  };
  Ref<NSError> place(const PHAssetCreationRequest& request, int& number, PHAssetRecord& record);
  // Claims IMG_nnnn.EXT from `number` on; the claimed path, or empty.
  std::string reserve(int& number, const std::string& extension);
  void undo();

  std::string folder_;
  PHLibraryStore& store_;
  std::vector<Made> made_;
};
