#pragma once

#include "platform/photos/PHImageManager.h"

// The grid's manager. Preheating is not simulated, so it serves requests as the plain
// manager does.
class PHCachingImageManager : public PHImageManager {
  OBJC_CLASS(PHCachingImageManager, PHImageManager);
};
