#pragma once

#include <string>
#include <vector>

#include "plugins/photo/NXBaseOption.h"

// The options of a gallery pick.
class NXGalleryOption : public NXBaseOption {
  OBJC_CLASS(NXGalleryOption, NXBaseOption);

  Ref<NSObject> init() override;
  // A new option from any value: a dictionary is parsed, anything else leaves the defaults
  // (no save path, maximum 0).
  static Ref<NXGalleryOption> optionWithJSON_withStaffRect(const Json& options, CGRect staff);
  void parse_withStaffRect(const Json& options, CGRect staff) override;

  long filters = 1;
  bool multiple = false;
  std::string onmaxedCBId;
  long maximum = 0;
  std::vector<std::string> selected;
  bool permissionAlert = false;
  std::optional<std::string> confirmText;
  bool editable = true;
  bool allowPerview = false;
  bool allowTakePicture = false;
  bool allowTakeVideo = false;
  double videoMaximumDuration = 0;

  // Whether a page path names a file rather than a folder: it does not end in "/" and its
  // last part has an extension.
  static bool namesFile(const std::string& path);
};
