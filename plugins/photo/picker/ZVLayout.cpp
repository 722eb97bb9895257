/*
 * Reads and writes parts of a view's frame and plays a three-step scale animation on a layer. The
 * edge, size and origin setters share changeFrame, which hands a copy of the frame to a lambda and
 * writes the result back; the two centre setters write the view's centre instead. A null view
 * reads as zero and ignores writes, so callers need no check. The animation keeps no state here:
 * each step's completion starts the next, and the closures hold the layer until the last step
 * ends.
 */
#include "plugins/photo/picker/ZVLayout.h"

namespace {

// Durations in seconds; the three steps together take 0.4.
constexpr double kFirstStep = 0.15;
constexpr double kSecondStep = 0.15;
constexpr double kLastStep = 0.1;

// One animated step of the layer's scale; `next` runs when it ends.
void scaleStep(const Ref<CALayer>& layer, double scale, double duration,
               std::function<void()> next) {
  // The completion ignores its finished flag, so an interrupted step still leads to the next one
  // and the sequence goes on to its last scale.
  UIView::animateWithDuration_delay_options_animations_completion(
      duration, 0, UIViewAnimationOptionBeginFromCurrentState,
      [layer, scale] { layer->setAffineTransform(CGAffineTransformMakeScale(scale, scale)); },
      [next = std::move(next)](bool) {
        if (next) next();
      });
}

}  // namespace

void ZVLayout::changeFrame(const Ref<UIView>& view, const std::function<void(CGRect&)>& change) {
  if (view == nullptr) return;
  CGRect frame = view->frame();
  change(frame);
  view->setFrame(frame);
}

double ZVLayout::zvtz_left(const Ref<UIView>& view) {
  return view ? view->frame().origin.x : 0;
}
void ZVLayout::setZvtz_left(const Ref<UIView>& view, double value) {
  changeFrame(view, [value](CGRect& f) { f.origin.x = value; });
}
double ZVLayout::zvtz_top(const Ref<UIView>& view) {
  return view ? view->frame().origin.y : 0;
}
void ZVLayout::setZvtz_top(const Ref<UIView>& view, double value) {
  changeFrame(view, [value](CGRect& f) { f.origin.y = value; });
}
double ZVLayout::zvtz_right(const Ref<UIView>& view) {
  return view ? view->frame().origin.x + view->frame().size.width : 0;
}
void ZVLayout::setZvtz_right(const Ref<UIView>& view, double value) {
  // The width is kept: with width 30 and value 100 the origin becomes 70. Set the width first,
  // since a later change of width moves this edge again.
  changeFrame(view, [value](CGRect& f) { f.origin.x = value - f.size.width; });
}
double ZVLayout::zvtz_bottom(const Ref<UIView>& view) {
  return view ? view->frame().origin.y + view->frame().size.height : 0;
}
void ZVLayout::setZvtz_bottom(const Ref<UIView>& view, double value) {
  // Uses the current height, so set the height before the bottom edge.
  changeFrame(view, [value](CGRect& f) { f.origin.y = value - f.size.height; });
}
double ZVLayout::zvtz_width(const Ref<UIView>& view) {
  return view ? view->frame().size.width : 0;
}
void ZVLayout::setZvtz_width(const Ref<UIView>& view, double value) {
  // The origin stays, so the right edge is what moves.
  changeFrame(view, [value](CGRect& f) { f.size.width = value; });
}
double ZVLayout::zvtz_height(const Ref<UIView>& view) {
  return view ? view->frame().size.height : 0;
}
void ZVLayout::setZvtz_height(const Ref<UIView>& view, double value) {
  changeFrame(view, [value](CGRect& f) { f.size.height = value; });
}
double ZVLayout::zvtz_centerX(const Ref<UIView>& view) {
  return view ? view->center().x : 0;
}
void ZVLayout::setZvtz_centerX(const Ref<UIView>& view, double value) {
  if (view != nullptr) view->setCenter({value, view->center().y});
}
double ZVLayout::zvtz_centerY(const Ref<UIView>& view) {
  return view ? view->center().y : 0;
}
void ZVLayout::setZvtz_centerY(const Ref<UIView>& view, double value) {
  if (view != nullptr) view->setCenter({view->center().x, value});
}
CGPoint ZVLayout::zvtz_origin(const Ref<UIView>& view) {
  return view ? view->frame().origin : CGPoint{};
}
void ZVLayout::setZvtz_origin(const Ref<UIView>& view, CGPoint value) {
  changeFrame(view, [value](CGRect& f) { f.origin = value; });
}
CGSize ZVLayout::zvtz_size(const Ref<UIView>& view) {
  return view ? view->frame().size : CGSize{};
}
void ZVLayout::setZvtz_size(const Ref<UIView>& view, CGSize value) {
  changeFrame(view, [value](CGRect& f) { f.size = value; });
}

void ZVLayout::showOscillatoryAnimationWithLayer_type(const Ref<CALayer>& layer, long type) {
  if (layer == nullptr || (type != 0 && type != 1)) return;
  const double first = type == 0 ? 1.15 : 0.5;
  const double second = type == 0 ? 0.92 : 1.15;
  scaleStep(layer, first, kFirstStep, [layer, second] {
    // The last step has no successor; the null function is tested before it is called.
    scaleStep(layer, second, kSecondStep, [layer] { scaleStep(layer, 1.0, kLastStep, nullptr); });
  });
}
