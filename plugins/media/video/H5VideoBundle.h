// The player's resource images by their bundle names ("ZVNXVideo.bundle/player_play" and the
// like, and the host bundle's "MorvaneApi.bundle/back_barbutton"), drawn in white at the
// screen's scale rather than read from files. Main thread only.
#pragma once

#include <string>

#include "platform/graphics/UIImage.h"

class H5VideoBundle {
 public:
  // Null for a name the player does not have.
  static Ref<UIImage> imageNamed(const std::string& name);
};
