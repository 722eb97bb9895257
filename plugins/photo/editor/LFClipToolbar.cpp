/*
 * Builds the button bar of the crop screen and passes each press to the delegate by selector.
 * Construction has two stages: initWithFrame only sets flags, and the first layout inside a
 * superview runs customInit, which asks the data source which buttons to show. The setters store
 * their value as well as applying it, so a call made before the buttons exist takes effect when
 * they are built. Cancel and confirm use bundled images, while the other icons are drawn in code.
 */
#include "plugins/photo/editor/LFClipToolbar.h"

#include <numbers>

#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIDelegateSend.h"
#include "plugins/photo/editor/kit/LFEditorBundle.h"
#include "plugins/photo/picker/ZVTZImageManager.h"

OBJC_IMPLEMENT(LFClipToolbar) {
  using S = LFClipToolbar;
  // These names make the actions reachable by selector; the bar's own buttons call the members
  // directly through addButton.
  builder.method<&S::clippingCancel>("clippingCancel:")
      .method<&S::clippingReset>("clippingReset:")
      .method<&S::clippingRotate>("clippingRotate:")
      .method<&S::clippingClamp>("clippingClamp:")
      .method<&S::clippingOk>("clippingOk:");
}

namespace {

constexpr double kButton = 44;

// Read from the shared manager at each call, so the answer follows the option set at that moment.
// Both sides must be positive.
bool fixedCropSize() {
  const auto& option = ZVTZImageManager::manager()->option;
  return option != nullptr && option->cropWidth > 0 && option->cropHeight > 0;
}

struct Ink {
  double r, g, b;
};

Ink inkOf(const Ref<UIColor>& color, bool highlighted) {
  // White is also the fallback for a missing colour, which is why customInit sets okColor_ before
  // it draws.
  if (!highlighted || color == nullptr) return {1, 1, 1};
  return {color->red(), color->green(), color->blue()};
}

// The drawing becomes an image mirrored left to right.
Ref<UIImage> mirroredFromContext(CGSize size) {
  // Takes over the caller's open image context, reading and then ending it, so a caller must not
  // end it again.
  Ref<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  if (drawn == nullptr) return nullptr;
  UIGraphicsBeginImageContextWithOptions(size, false, 0);
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return drawn;
  // Together with the scale this maps x to width - x: in a picture 22 wide, x 5 lands at 17.
  CGContextTranslateCTM(c, size.width, 0);
  CGContextScaleCTM(c, -1, 1);
  drawn->drawInRect({CGPointZero, size});
  Ref<UIImage> mirrored = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return mirrored;
}

}  // namespace

Ref<UIView> LFClipToolbar::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  // Building needs the data source's answers and the final width, which may both arrive after this
  // call.
  buildPending_ = true;
  enableReset_ = false;
  selectAspectRatio_ = false;
  return std::static_pointer_cast<UIView>(self());
}

void LFClipToolbar::layoutSubviews() {
  // The build happens once; later layout passes return here and do not work out the button frames
  // again.
  if (!buildPending_ || superview() == nullptr) return;
  buildPending_ = false;
  customInit();
}

bool LFClipToolbar::ask(const char* selector) const {
  auto me = std::static_pointer_cast<LFClipToolbar>(
      std::const_pointer_cast<NSObject>(shared_from_this()));
  // No answer counts as yes, so a button is left out only on an explicit false.
  return UIDelegateAsk<bool>(dataSource.lock(), selector, me).value_or(true);
}

Ref<UIButton> LFClipToolbar::addButton(CGRect frame, const Ref<UIImage>& normal,
                                       const Ref<UIImage>& highlighted,
                                       void (LFClipToolbar::*action)(const Ref<UIButton>&)) {
  Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setFrame(frame);
  button->setImage_forState(normal, UIControlStateNormal);
  button->setImage_forState(highlighted, UIControlStateHighlighted);
  button->setImage_forState(highlighted, UIControlStateSelected);
  // The toolbar holds the button and the button holds this handler, so strong references here
  // would form a cycle and neither would be freed.
  WeakRef<LFClipToolbar> weak = std::static_pointer_cast<LFClipToolbar>(self());
  WeakRef<UIButton> weakButton = button;
  button->addHandler_forControlEvents(
      [weak, weakButton, action](const Ref<UIControl>&, UIControlEvents) {
        Ref<LFClipToolbar> me = weak.lock();
        Ref<UIButton> pressed = weakButton.lock();
        if (me != nullptr && pressed != nullptr) ((*me).*action)(pressed);
      },
      UIControlEventTouchUpInside);
  addSubview(button);
  return button;
}

void LFClipToolbar::customInit() {
  const double width = bounds().size.width;
  // Must precede the image calls below, because the highlighted versions take their ink from it.
  okColor_ = UIColor::colorWithRed_green_blue_alpha(26 / 255.0, 178 / 255.0, 10 / 255.0, 1);
  rotateCCWImage_ = createRotateCWImageWithHighlighted(false);
  rotateCCWImage_HL_ = createRotateCWImageWithHighlighted(true);
  resetImage_ = createResetImageWithHighlighted(false);
  resetImage_HL_ = createResetImageWithHighlighted(true);
  clampCCWImage_ = createClampImageWithHighlighted(false);
  clampCCWImage_HL_ = createClampImageWithHighlighted(true);
  setBackgroundColor(UIColor::colorWithWhite_alpha(34 / 255.0, 0.7));

  addButton({{10, 0}, {kButton, kButton}}, LFEditorBundle::imageNamed("EditImageCancelBtn.png"),
            LFEditorBundle::imageNamed("EditImageCancelBtn_HL.png"),
            &LFClipToolbar::clippingCancel);
  addButton({{width - kButton - 10, 0}, {kButton, kButton}},
            LFEditorBundle::imageNamed("EditImageConfirmBtn.png"),
            LFEditorBundle::imageNamed("EditImageConfirmBtn_HL.png"), &LFClipToolbar::clippingOk);

  const bool canRotate = ask("lf_clipToolbarCanRotate:");
  const bool canAspect = ask("lf_clipToolbarCanAspectRatio:");
  // Counts the gaps between cancel and confirm, one more than the buttons in between: reset,
  // rotate and clamp make four.
  int slots = canRotate ? 4 : 3;
  if (!canAspect) --slots;
  // 54 is the confirm button with its margin and 10 is the cancel button's left edge. With width
  // 320 and four slots the step is 64, placing reset at 74, rotate at 138 and clamp at 202, one
  // step before confirm at 266.
  const double step = (width - 54 - 10) / slots;
  double x = step + 10;

  Ref<UIButton> reset = addButton({{x, 0}, {kButton, kButton}}, resetImage_, resetImage_HL_,
                                  &LFClipToolbar::clippingReset);
  // Picks up a setEnableReset call made before the build; with a fixed crop size, reset is enabled
  // regardless.
  reset->setEnabled(enableReset_ || fixedCropSize());
  resetButton_ = reset;
  if (canRotate) {
    x += step;
    addButton({{x, 0}, {kButton, kButton}}, rotateCCWImage_, rotateCCWImage_HL_,
              &LFClipToolbar::clippingRotate);
  }
  if (canAspect) {
    x += step;
    Ref<UIButton> clamp = addButton({{x, 0}, {kButton, kButton}}, clampCCWImage_, clampCCWImage_HL_,
                                    &LFClipToolbar::clippingClamp);
    clamp->setSelected(selectAspectRatio_);
    clampButton_ = clamp;
  }
}

void LFClipToolbar::setEnableReset(bool enable) {
  enableReset_ = enable;
  if (auto button = resetButton()) button->setEnabled(enable);
  // A fixed crop size overrides a request to disable, in the stored flag as well as on the button.
  if (fixedCropSize()) {
    enableReset_ = true;
    if (auto button = resetButton()) button->setEnabled(true);
  }
}

void LFClipToolbar::setSelectAspectRatio(bool select) {
  selectAspectRatio_ = select;
  if (auto button = clampButton()) button->setSelected(select);
}

void LFClipToolbar::press(const Ref<UIButton>& button, const char* selector) {
  // Recorded before the delegate is told, so that the delegate can already read the pressed
  // button's frame during the call.
  clickViewRect_ = button != nullptr ? button->frame() : CGRectZero;
  UIDelegateTell(delegate.lock(), selector, std::static_pointer_cast<LFClipToolbar>(self()));
}

void LFClipToolbar::clippingCancel(const Ref<UIButton>& button) {
  press(button, "lf_clipToolbarDidCancel:");
}

void LFClipToolbar::clippingReset(const Ref<UIButton>& button) {
  press(button, "lf_clipToolbarDidReset:");
}

void LFClipToolbar::clippingRotate(const Ref<UIButton>& button) {
  press(button, "lf_clipToolbarDidRotate:");
}

void LFClipToolbar::clippingClamp(const Ref<UIButton>& button) {
  press(button, "lf_clipToolbarDidAspectRatio:");
}

void LFClipToolbar::clippingOk(const Ref<UIButton>& button) {
  press(button, "lf_clipToolbarDidFinish:");
}

Ref<UIImage> LFClipToolbar::createRotateImageWithHighlighted(bool highlighted) const {
  // Scale 0 stands for the screen's own scale, so the icon is sharp on the device; the sizes are
  // in points.
  UIGraphicsBeginImageContextWithOptions({18, 21}, false, 0);
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return nullptr;
  const Ink ink = inkOf(okColor_, highlighted);
  CGContextSetRGBFillColor(c, ink.r, ink.g, ink.b, 1);
  CGContextSetRGBStrokeColor(c, ink.r, ink.g, ink.b, 1);
  CGContextFillRect(c, {{0, 9}, {12, 12}});
  // The arrow head, with its tip at (5, 3) pointing left; the curve below starts at the middle of
  // its base, (10, 3), and bends down to the right.
  CGContextMoveToPoint(c, 5, 3);
  CGContextAddLineToPoint(c, 10, 6);
  CGContextAddLineToPoint(c, 10, 0);
  CGContextClosePath(c);
  CGContextFillPath(c);
  CGContextSetLineWidth(c, 1);
  CGContextMoveToPoint(c, 10, 3);
  CGContextAddCurveToPoint(c, 15, 3, 17.5, 5.91, 17.5, 11);
  CGContextStrokePath(c);
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

Ref<UIImage> LFClipToolbar::createRotateCWImageWithHighlighted(bool highlighted) const {
  Ref<UIImage> drawn = createRotateImageWithHighlighted(highlighted);
  if (drawn == nullptr) return nullptr;
  const CGSize size = drawn->size();
  UIGraphicsBeginImageContextWithOptions(size, false, drawn->scale());
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return drawn;
  // The shift brings the half turn back into view, mapping (x, y) to (18 - x, 21 - y). The
  // mirroring at the end undoes the change in x, so the net effect is an upside-down icon: the
  // square at y 9 to 21 ends at 0 to 12.
  CGContextTranslateCTM(c, size.width, size.height);
  CGContextRotateCTM(c, std::numbers::pi);
  drawn->drawInRect({CGPointZero, size});
  return mirroredFromContext(size);
}

Ref<UIImage> LFClipToolbar::createResetImageWithHighlighted(bool highlighted) const {
  const CGSize size{22, 18};
  UIGraphicsBeginImageContextWithOptions(size, false, 0);
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return nullptr;
  const Ink ink = inkOf(okColor_, highlighted);
  CGContextSetRGBFillColor(c, ink.r, ink.g, ink.b, 1);
  // The ring, open between its bottom and its left end.
  const double pi = std::numbers::pi;
  // The outer arc runs three quarters of a circle and the inner one returns the opposite way, so
  // both close into one band 2 points thick.
  CGContextAddArc(c, 13, 9, 9, pi, pi / 2, 0);
  CGContextAddArc(c, 13, 9, 7, pi / 2, pi, 1);
  CGContextClosePath(c);
  CGContextFillPath(c);
  // The arrow head sits on the ring's open left end, which spans x 4 to 6, with its tip centred
  // below at 5. After mirroring it is on the right.
  CGContextMoveToPoint(c, 5, 15);
  CGContextAddLineToPoint(c, 10, 9);
  CGContextAddLineToPoint(c, 0, 9);
  CGContextClosePath(c);
  CGContextFillPath(c);
  // Also ends the context opened above.
  return mirroredFromContext(size);
}

Ref<UIImage> LFClipToolbar::createClampImageWithHighlighted(bool highlighted) const {
  UIGraphicsBeginImageContextWithOptions({22, 16}, false, 0);
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr) return nullptr;
  const Ink ink = inkOf(okColor_, highlighted);
  CGContextSetRGBFillColor(c, ink.r, ink.g, ink.b, 1);
  CGContextFillRect(c, {{0, 3}, {13, 13}});
  CGContextSetRGBFillColor(c, ink.r, ink.g, ink.b, 0.553);
  CGContextFillRect(c, {{0, 0}, {22, 2}});
  // Starts at y 2, where the top bar stops: both are translucent, and an overlap would show as a
  // denser corner.
  CGContextFillRect(c, {{19, 2}, {3, 14}});
  CGContextSetRGBFillColor(c, ink.r, ink.g, ink.b, 0.773);
  // Fills x 14 to 18, leaving a gap of one point to the square on its left and to the bar on its
  // right.
  CGContextFillRect(c, {{14, 3}, {4, 13}});
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}
