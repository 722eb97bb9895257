// The user's marks on library files, from device/photos.json:
//   {"assets": {PATH: {"favorite": BOOL, "hidden": BOOL, "deleted": BOOL,
//                      "cloud": {"ms": N, "fail": BOOL}}}}
// PATH is relative to device/Photos. A value of the wrong type counts as absent.
#pragma once

#include <map>
#include <string>

#include "platform/photos/PHAssetRecord.h"

class PHAssetFlags {
 public:
  // Empty when the file is missing, too large or not that shape.
  static PHAssetFlags readFile(const std::string& path);
  static PHAssetFlags fromJSON(const std::string& text);

  // Writes the marks for the record's path (all cleared when the file names none).
  void apply(PHAssetRecord& record) const;

 private:
  struct Marks {
    bool favorite = false;
    bool hidden = false;
    bool deleted = false;
    std::optional<long> cloudMs;
    bool cloudFail = false;
  };
  std::map<std::string, Marks> marks_;
};
