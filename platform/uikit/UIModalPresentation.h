#pragma once

#include "platform/graphics/CGGeometry.h"
#include "platform/uikit/UIKitTypes.h"

// The device's values.
using UIModalPresentationStyle = long;
inline constexpr UIModalPresentationStyle UIModalPresentationAutomatic = -2;
inline constexpr UIModalPresentationStyle UIModalPresentationNone = -1;
inline constexpr UIModalPresentationStyle UIModalPresentationFullScreen = 0;
inline constexpr UIModalPresentationStyle UIModalPresentationPageSheet = 1;
inline constexpr UIModalPresentationStyle UIModalPresentationFormSheet = 2;
inline constexpr UIModalPresentationStyle UIModalPresentationCurrentContext = 3;
inline constexpr UIModalPresentationStyle UIModalPresentationCustom = 4;
inline constexpr UIModalPresentationStyle UIModalPresentationOverFullScreen = 5;
inline constexpr UIModalPresentationStyle UIModalPresentationOverCurrentContext = 6;
inline constexpr UIModalPresentationStyle UIModalPresentationPopover = 7;

// Where a presented controller's view goes for each style (all but the popover, which its
// presentation controller places), and whether the presenter's view leaves the window under
// it, as the device does for the styles that cover it wholly.
class UIModalPresentation {
 public:
  // A style a controller may be given.
  static bool isValid(UIModalPresentationStyle style);
  // Window coordinates. `context` is the frame of the controller that defines the context
  // (for the current-context styles); `pad` tells the tablet's centred sheets from the phone's
  // cards, which start below the status bar.
  static CGRect frameFor(UIModalPresentationStyle style, CGRect window, CGRect context,
                         UIEdgeInsets safeArea, bool pad);
  static bool removesPresentersView(UIModalPresentationStyle style);

  // Tablet sheet sizes, and how far below the status bar a phone's card starts.
  static constexpr CGSize kFormSheetSize{540, 620};
  static constexpr double kPageSheetWidth = 704;
  static constexpr double kCardGap = 10;
  static constexpr double kStatusBarHeight = 20;
};
