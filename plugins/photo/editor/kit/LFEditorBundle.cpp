/*
 * Draws the editor's cancel and confirm images in code and hands them out by file name. A name has
 * to match exactly, ending included, and each call draws a new image, as nothing is cached.
 */
#include "plugins/photo/editor/kit/LFEditorBundle.h"

#include "platform/graphics/UIGraphics.h"

namespace {

constexpr double kSide = 44;

// A white cancel cross or confirm tick; the highlighted forms are greyed.
Ref<UIImage> drawButton(bool confirm, bool highlighted) {
  // The context is not opaque, so the area around the lines stays transparent, and scale 0 stands
  // for the screen's scale.
  UIGraphicsBeginImageContextWithOptions({kSide, kSide}, false, 0);
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return nullptr;
  const double grey = highlighted ? 0.6 : 1;
  CGContextSetRGBStrokeColor(c, grey, grey, grey, 1);
  CGContextSetLineWidth(c, 2);
  if (confirm) {
    CGContextMoveToPoint(c, 13, 22);
    CGContextAddLineToPoint(c, 19, 28);
    CGContextAddLineToPoint(c, 31, 16);
  } else {
    CGContextMoveToPoint(c, 15, 15);
    CGContextAddLineToPoint(c, 29, 29);
    // Moving to a new start keeps the two bars of the cross as separate lines, with no edge
    // joining them.
    CGContextMoveToPoint(c, 29, 15);
    CGContextAddLineToPoint(c, 15, 29);
  }
  CGContextStrokePath(c);
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

}  // namespace

Ref<UIImage> LFEditorBundle::imageNamed(const std::string& name) {
  if (name == "EditImageCancelBtn.png") return drawButton(false, false);
  if (name == "EditImageCancelBtn_HL.png") return drawButton(false, true);
  if (name == "EditImageConfirmBtn.png") return drawButton(true, false);
  if (name == "EditImageConfirmBtn_HL.png") return drawButton(true, true);
  return nullptr;
}
