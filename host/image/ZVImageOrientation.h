// The host's names of image orientations, as pages read them.
#pragma once

#include "platform/graphics/UIImage.h"

// "up", "down", "left", "right", "upMirrored", "downMirrored", "leftMirrored",
// "rightMirrored"; "up" for a value outside the enumeration.
const char* imageOrientationToString(UIImageOrientation orientation);
