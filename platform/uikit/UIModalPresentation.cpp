/*
 * Maps a presentation style to a frame and to whether the presenter's view is removed, from the
 * arguments and the class constants alone.
 */
#include "platform/uikit/UIModalPresentation.h"

#include <algorithm>

namespace {
// Centred horizontally, from `top` down to the bottom (phone cards, tablet page sheets) or
// centred both ways (tablet form sheets).
CGRect centred(CGRect window, CGSize size, double top) {
  const double width = std::min(size.width, window.size.width);
  // The height is cut to what remains below top and never drops under 0. A 704-wide sheet in a
  // 1024 by 1366 window with top 34 gets x 160 and height 1332.
  return {{window.origin.x + (window.size.width - width) / 2, window.origin.y + top},
          {width, std::max(0.0, std::min(size.height, window.size.height - top))}};
}
}  // namespace

bool UIModalPresentation::isValid(UIModalPresentationStyle style) {
  // Automatic (-2) is accepted apart from the range, which leaves out none (-1).
  return style == UIModalPresentationAutomatic ||
         (style >= UIModalPresentationFullScreen && style <= UIModalPresentationPopover);
}

CGRect UIModalPresentation::frameFor(UIModalPresentationStyle style, CGRect window, CGRect context,
                                     UIEdgeInsets safeArea, bool pad) {
  // A safe area top of 47 gives 57; a top of 0 falls back to the status bar and gives 30.
  const double cardTop = std::max(safeArea.top, kStatusBarHeight) + kCardGap;
  switch (style) {
    case UIModalPresentationCurrentContext:
    case UIModalPresentationOverCurrentContext:
      return context;
    case UIModalPresentationPageSheet:
      if (pad) return centred(window, {kPageSheetWidth, window.size.height}, cardTop);
      return centred(window, window.size, cardTop);
    case UIModalPresentationFormSheet: {
      if (!pad) return centred(window, window.size, cardTop);
      // In a 1024 by 768 window this is (768 - 620) / 2 = 74; a window shorter than the sheet
      // gives 0.
      const double top = std::max(0.0, (window.size.height - kFormSheetSize.height) / 2);
      return centred(window, kFormSheetSize, top);
    }
    default:
      return window;
  }
}

bool UIModalPresentation::removesPresentersView(UIModalPresentationStyle style) {
  return style == UIModalPresentationFullScreen || style == UIModalPresentationCurrentContext;
}
