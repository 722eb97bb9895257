// The editor's resource images by file name ("EditImageCancelBtn.png" and the like), drawn
// at the screen's scale rather than read from files. Main thread only.
#pragma once

#include <string>

#include "platform/graphics/UIImage.h"

class LFEditorBundle {
 public:
  // Null for a name the editor does not have.
  static Ref<UIImage> imageNamed(const std::string& name);
};
