// How content (an image, a drawing) is placed in a view's bounds, with the device's numbering.
#pragma once

#include "platform/graphics/CGGeometry.h"

using UIViewContentMode = long;
inline constexpr UIViewContentMode UIViewContentModeScaleToFill = 0;
inline constexpr UIViewContentMode UIViewContentModeScaleAspectFit = 1;
inline constexpr UIViewContentMode UIViewContentModeScaleAspectFill = 2;
inline constexpr UIViewContentMode UIViewContentModeRedraw = 3;
inline constexpr UIViewContentMode UIViewContentModeCenter = 4;
inline constexpr UIViewContentMode UIViewContentModeTop = 5;
inline constexpr UIViewContentMode UIViewContentModeBottom = 6;
inline constexpr UIViewContentMode UIViewContentModeLeft = 7;
inline constexpr UIViewContentMode UIViewContentModeRight = 8;
inline constexpr UIViewContentMode UIViewContentModeTopLeft = 9;
inline constexpr UIViewContentMode UIViewContentModeTopRight = 10;
inline constexpr UIViewContentMode UIViewContentModeBottomLeft = 11;
inline constexpr UIViewContentMode UIViewContentModeBottomRight = 12;

// Where content of `size` lands in `bounds` (it may overflow them: aspect fill, centre).
// An empty content size or an unknown mode fills the bounds.
CGRect UIViewContentModeRect(UIViewContentMode mode, CGSize size, CGRect bounds);
