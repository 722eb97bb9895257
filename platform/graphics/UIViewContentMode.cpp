/*
 * Places content by first choosing one scale for both axes and then sharing out the space left
 * over according to an anchor. Stretching modes return early with the bounds themselves, so the
 * placement step only sees modes that keep the content's proportions.
 */
#include "platform/graphics/UIViewContentMode.h"

#include <algorithm>

namespace {

// Horizontal and vertical placement: 0 leading, 0.5 centred, 1 trailing.
struct Anchor {
  double x, y;
};

Anchor anchorOf(UIViewContentMode mode) {
  switch (mode) {
    case UIViewContentModeTop:
      return {0.5, 0};
    case UIViewContentModeBottom:
      return {0.5, 1};
    case UIViewContentModeLeft:
      return {0, 0.5};
    case UIViewContentModeRight:
      return {1, 0.5};
    case UIViewContentModeTopLeft:
      return {0, 0};
    case UIViewContentModeTopRight:
      return {1, 0};
    case UIViewContentModeBottomLeft:
      return {0, 1};
    case UIViewContentModeBottomRight:
      return {1, 1};
    default:
      return {0.5, 0.5};
  }
}

}  // namespace

CGRect UIViewContentModeRect(UIViewContentMode mode, CGSize size, CGRect bounds) {
  // Written as negations so that a NaN size also ends here; the divisions below then never divide
  // by zero.
  if (!(size.width > 0) || !(size.height > 0)) return bounds;
  double scale = 1;
  if (mode == UIViewContentModeScaleAspectFit) {
    scale = std::min(bounds.size.width / size.width, bounds.size.height / size.height);
  } else if (mode == UIViewContentModeScaleAspectFill) {
    scale = std::max(bounds.size.width / size.width, bounds.size.height / size.height);
  } else if (mode < UIViewContentModeCenter || mode > UIViewContentModeBottomRight) {
    return bounds;
  }
  const CGSize placed{size.width * scale, size.height * scale};
  const Anchor anchor = anchorOf(mode);
  // Content of 100 x 50 in bounds of 200 x 200: aspect fit scales by 2 and starts 50 below the
  // top; aspect fill scales by 4, and the leftover width of -200 puts it 100 left of the bounds.
  return CGRectMake(bounds.origin.x + (bounds.size.width - placed.width) * anchor.x,
                    bounds.origin.y + (bounds.size.height - placed.height) * anchor.y, placed.width,
                    placed.height);
}
