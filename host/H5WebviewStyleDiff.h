#pragma once

#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

// Whether a change of window styles moves or resizes the window: some layout style ("left",
// "top", "right", "bottom", "width", "height", "margin", "dock", "position") differs between
// the two. Which of the two is the older does not matter.
class H5WebviewStyleDiff : public NSObject {
  OBJC_CLASS(H5WebviewStyleDiff, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<H5WebviewStyleDiff> diffWithOldSytles_withNewStyle(const Json& first,
                                                                const Json& second);
  bool hasLayoutChange() const { return hasLayoutChange_; }

 private:
  bool hasLayoutChange_ = false;
};
