// What marker labels and callouts share: their text measure and their drawn box, a rounded
// rectangle traced clockwise from the right edge, with or without the callout's pointer.
#pragma once

#include <optional>
#include <string>

#include "platform/uikit/UIBezierPath.h"

class ZVMapOutline {
 public:
  static constexpr double kPointerHeight = 5;
  static constexpr double kPointerHalfWidth = 5;

  // The title's size in the system font of `fontSize`, wrapped at the main screen's width
  // less `inset` on both sides.
  static CGSize measureTitle(const std::string& title, double fontSize, double inset);
  // Corners of `radius` inside the edges; a pointer hangs below the bottom edge at
  // `pointerX` when given.
  static Ref<UIBezierPath> rounded(CGRect edges, double radius, std::optional<double> pointerX);
  // Fills the closed outline with `fill`, then strokes it `lineWidth` wide with `stroke`.
  static void draw(CGContextRef context, const Ref<UIBezierPath>& outline, const Ref<UIColor>& fill,
                   const Ref<UIColor>& stroke, double lineWidth);
};
