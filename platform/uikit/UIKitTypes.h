// The UIKit value types and their constants, with the device's numbering: these numbers
// cross to the host and to pages, so they must match.
#pragma once

#include "platform/graphics/CGGeometry.h"

// The fields run counterclockwise from the top, so an aggregate initialiser such as {20, 0, 34, 0}
// sets top 20 and bottom 34. Comparison is exact, with no rounding tolerance.
struct UIEdgeInsets {
  CGFloat top = 0;
  CGFloat left = 0;
  CGFloat bottom = 0;
  CGFloat right = 0;
  bool operator==(const UIEdgeInsets&) const = default;
};
// Describes the layout to the runtime as four doubles in field order; a change to the fields must
// be matched here.
OBJC_STRUCT_TYPE(UIEdgeInsets, "{UIEdgeInsets=dddd}");

using UIUserInterfaceIdiom = long;
inline constexpr UIUserInterfaceIdiom UIUserInterfaceIdiomPhone = 0;
inline constexpr UIUserInterfaceIdiom UIUserInterfaceIdiomPad = 1;

// Device and interface orientations share their numbers, except that the device's landscape
// left is the interface's landscape right (the interface turns against the device).
using UIInterfaceOrientation = long;
inline constexpr UIInterfaceOrientation UIInterfaceOrientationUnknown = 0;
inline constexpr UIInterfaceOrientation UIInterfaceOrientationPortrait = 1;
inline constexpr UIInterfaceOrientation UIInterfaceOrientationPortraitUpsideDown = 2;
// Right comes before left here, the reverse of the device constants.
inline constexpr UIInterfaceOrientation UIInterfaceOrientationLandscapeRight = 3;
inline constexpr UIInterfaceOrientation UIInterfaceOrientationLandscapeLeft = 4;

using UIDeviceOrientation = long;
// These are the four device orientations that have an interface counterpart. Device landscape left
// and interface landscape right are both 3, so the number carries over without conversion although
// the names differ.
inline constexpr UIDeviceOrientation UIDeviceOrientationPortrait = 1;
inline constexpr UIDeviceOrientation UIDeviceOrientationPortraitUpsideDown = 2;
inline constexpr UIDeviceOrientation UIDeviceOrientationLandscapeLeft = 3;
inline constexpr UIDeviceOrientation UIDeviceOrientationLandscapeRight = 4;

// One bit per interface orientation: 1 << orientation.
using UIInterfaceOrientationMask = unsigned long;
// Bit 0 would stand for the unknown orientation and has no constant, so the smallest mask is 2.
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortrait = 1 << 1;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskPortraitUpsideDown = 1 << 2;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeRight = 1 << 3;
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscapeLeft = 1 << 4;
// 16 | 8 = 24.
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskLandscape =
    UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight;
// 2 | 4 | 24 = 30.
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAll =
    UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskPortraitUpsideDown |
    UIInterfaceOrientationMaskLandscape;
// 2 | 24 = 26, which is the full mask without the upside-down bit, 4.
inline constexpr UIInterfaceOrientationMask UIInterfaceOrientationMaskAllButUpsideDown =
    UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape;

// Unknown and both portrait values give false. A device orientation of 3 or 4 gives true as well,
// since the two numberings share those values.
inline bool UIInterfaceOrientationIsLandscape(UIInterfaceOrientation orientation) {
  return orientation == UIInterfaceOrientationLandscapeLeft ||
         orientation == UIInterfaceOrientationLandscapeRight;
}

using UIStatusBarStyle = long;
inline constexpr UIStatusBarStyle UIStatusBarStyleDefault = 0;
inline constexpr UIStatusBarStyle UIStatusBarStyleLightContent = 1;
// The value is 3, not 2, so the styles are not a contiguous range and cannot be checked with a
// simple upper bound.
inline constexpr UIStatusBarStyle UIStatusBarStyleDarkContent = 3;

using UIStatusBarAnimation = long;
inline constexpr UIStatusBarAnimation UIStatusBarAnimationNone = 0;
inline constexpr UIStatusBarAnimation UIStatusBarAnimationFade = 1;
inline constexpr UIStatusBarAnimation UIStatusBarAnimationSlide = 2;

using UIApplicationState = long;
// Active is 0, so a zero-initialised state reads as active.
inline constexpr UIApplicationState UIApplicationStateActive = 0;
inline constexpr UIApplicationState UIApplicationStateInactive = 1;
inline constexpr UIApplicationState UIApplicationStateBackground = 2;
