/*
 * Keeps a view's geometry and look in its CALayer, and the tree, layout flag and recognisers in
 * the view itself. The animatable setters pass through changeLayer, which writes the layer and,
 * inside an animation block, also adds an animation from what is on screen to the new value. A new
 * bounds size resizes the children by their masks and asks for layout, which one queued pass then
 * runs down every window. Conversions between views go through screen space, one superview at a
 * time. The animation stack and the pass flag are shared by all views and meant for the main
 * thread.
 */
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/uikit/CASpringAnimation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIViewConstraints.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(UIView) {
  // Each selector has one colon per argument of the method bound to it: insertSubview:atIndex:
  // takes two. The animation functions and drawRect are not in this list.
  builder.scriptVisible()
      .scriptMethod<&UIView::initWithFrame>("initWithFrame:")
      .scriptMethod<&UIView::layer>("layer")
      .scriptMethod<&UIView::frame>("frame")
      .scriptMethod<&UIView::setFrame>("setFrame:")
      .scriptMethod<&UIView::bounds>("bounds")
      .scriptMethod<&UIView::setBounds>("setBounds:")
      .scriptMethod<&UIView::center>("center")
      .scriptMethod<&UIView::setCenter>("setCenter:")
      .scriptMethod<&UIView::transform>("transform")
      .scriptMethod<&UIView::setTransform>("setTransform:")
      .scriptMethod<&UIView::superview>("superview")
      .scriptMethod<&UIView::addSubview>("addSubview:")
      .scriptMethod<&UIView::insertSubview_atIndex>("insertSubview:atIndex:")
      .scriptMethod<&UIView::bringSubviewToFront>("bringSubviewToFront:")
      .scriptMethod<&UIView::sendSubviewToBack>("sendSubviewToBack:")
      .scriptMethod<&UIView::removeFromSuperview>("removeFromSuperview")
      .scriptMethod<&UIView::isDescendantOfView>("isDescendantOfView:")
      .scriptMethod<&UIView::viewWithTag>("viewWithTag:")
      .scriptMethod<&UIView::window>("window")
      .scriptMethod<&UIView::isHidden>("isHidden")
      .scriptMethod<&UIView::setHidden>("setHidden:")
      .scriptMethod<&UIView::alpha>("alpha")
      .scriptMethod<&UIView::setAlpha>("setAlpha:")
      .scriptMethod<&UIView::clipsToBounds>("clipsToBounds")
      .scriptMethod<&UIView::setClipsToBounds>("setClipsToBounds:")
      .scriptMethod<&UIView::backgroundColor>("backgroundColor")
      .scriptMethod<&UIView::setBackgroundColor>("setBackgroundColor:")
      .scriptMethod<&UIView::contentMode>("contentMode")
      .scriptMethod<&UIView::setContentMode>("setContentMode:")
      .scriptMethod<&UIView::tag>("tag")
      .scriptMethod<&UIView::setTag>("setTag:")
      .scriptMethod<&UIView::isUserInteractionEnabled>("isUserInteractionEnabled")
      .scriptMethod<&UIView::setUserInteractionEnabled>("setUserInteractionEnabled:")
      .scriptMethod<&UIView::accessibilityLabel>("accessibilityLabel")
      .scriptMethod<&UIView::setAccessibilityLabel>("setAccessibilityLabel:")
      .scriptMethod<&UIView::safeAreaInsets>("safeAreaInsets")
      .scriptMethod<&UIView::autoresizingMask>("autoresizingMask")
      .scriptMethod<&UIView::setAutoresizingMask>("setAutoresizingMask:")
      .scriptMethod<&UIView::autoresizesSubviews>("autoresizesSubviews")
      .scriptMethod<&UIView::setAutoresizesSubviews>("setAutoresizesSubviews:")
      .scriptMethod<&UIView::setNeedsLayout>("setNeedsLayout")
      .scriptMethod<&UIView::layoutIfNeeded>("layoutIfNeeded")
      .scriptMethod<&UIView::layoutSubviews>("layoutSubviews")
      .scriptMethod<&UIView::sizeThatFits>("sizeThatFits:")
      .scriptMethod<&UIView::sizeToFit>("sizeToFit")
      .scriptMethod<&UIView::setNeedsDisplay>("setNeedsDisplay")
      .scriptMethod<&UIView::hitTest_withEvent>("hitTest:withEvent:")
      .scriptMethod<&UIView::pointInside_withEvent>("pointInside:withEvent:")
      .scriptMethod<&UIView::convertPoint_toView>("convertPoint:toView:")
      .scriptMethod<&UIView::convertPoint_fromView>("convertPoint:fromView:")
      .scriptMethod<&UIView::convertRect_toView>("convertRect:toView:")
      .scriptMethod<&UIView::convertRect_fromView>("convertRect:fromView:")
      .scriptMethod<&UIView::addGestureRecognizer>("addGestureRecognizer:")
      .scriptMethod<&UIView::removeGestureRecognizer>("removeGestureRecognizer:");
}

namespace {
double nonNegativeTime(double seconds) {
  // Negative, infinite and NaN times become 0.
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// The animations one block started, and the completion that waits for all of them.
struct AnimationGroup {
  int pending = 0;
  bool finished = true;
  bool closed = false;
  std::function<void(bool)> completion;

  void animationStopped(bool done) {
    // One interrupted animation is enough for the whole group to report false.
    finished = finished && done;
    // The count can fall to 0 while the block still runs, when a second change to a property
    // replaces the first one's animation; closed holds the completion back until then. The
    // exchange empties it before the call, so it cannot run twice.
    if (--pending == 0 && closed && completion) std::exchange(completion, nullptr)(finished);
  }
};

// The blocks below fill this by position, so the order of the fields has to match their
// initialiser lists.
struct AnimationContext {
  double duration = 0;
  double delay = 0;
  UIViewAnimationOptions options = 0;
  bool spring = false;
  double damping = 1;
  double velocity = 0;
  bool disabled = false;
  std::shared_ptr<AnimationGroup> group;
};

std::vector<AnimationContext>& contexts() {
  // Blocks can nest; the innermost one, at the back, governs the changes made in it.
  static std::vector<AnimationContext> stack;
  return stack;
}

const char* curveName(UIViewAnimationOptions options) {
  // The curve sits in bits 16 and 17 of the options: 2 << 16 gives case 2, ease out, and options
  // of 0 give the default, ease in and out.
  switch ((options >> 16) & 3) {
    case 1:
      return kCAMediaTimingFunctionEaseIn;
    case 2:
      return kCAMediaTimingFunctionEaseOut;
    case 3:
      return kCAMediaTimingFunctionLinear;
    default:
      return kCAMediaTimingFunctionEaseInEaseOut;
  }
}

Ref<CABasicAnimation> makeAnimation(const AnimationContext& context) {
  if (!context.spring) {
    auto basic = objc_new<CABasicAnimation>();
    basic->setTimingFunction(CAMediaTimingFunction::functionWithName(curveName(context.options)));
    return basic;
  }
  // A spring has a motion of its own, so the curve in the options is not used.
  auto spring = objc_new<CASpringAnimation>();
  spring->setDampingRatio(context.damping);
  spring->setInitialVelocity(context.velocity);
  return spring;
}

void runAnimationBlock(AnimationContext context, const std::function<void()>& animations,
                       std::function<void(bool)> completion) {
  context.duration = nonNegativeTime(context.duration);
  context.delay = nonNegativeTime(context.delay);
  context.group = std::make_shared<AnimationGroup>();
  context.group->completion = std::move(completion);
  // The stack gets a copy, but the group is shared through its pointer, so changes made in the
  // block are counted in the group seen here.
  contexts().push_back(context);
  if (animations) animations();
  contexts().pop_back();
  std::shared_ptr<AnimationGroup> group = context.group;
  // From here on, the last animation to stop runs the completion.
  group->closed = true;
  if (group->pending > 0 || !group->completion) return;
  // Nothing is left to call the completion, so a timer does, after the time the block would have
  // taken: a delay of 0.1 s and a duration of 0.3 s make 0.4 s. It reports true.
  dispatch_after(context.delay + context.duration, dispatch_get_main_queue(),
                 [group] { std::exchange(group->completion, nullptr)(true); });
}

// True while a pass waits in the main queue, so many setNeedsLayout calls cause one pass.
bool scheduledLayoutPass = false;
}  // namespace

UIView::UIView() : layer_(objc_new<CALayer>()) {}

Ref<NSObject> UIView::init() {
  return initWithFrame(CGRectZero);
}

Ref<UIView> UIView::initWithFrame(CGRect frame) {
  setFrame(frame);
  // shared_from_this needs an owner to exist already, so this cannot be done in the constructor.
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void UIView::changeLayer(const char* key, const CAValue& value) {
  // Outside any block, or directly inside performWithoutAnimation, the value takes effect at once.
  if (contexts().empty() || contexts().back().disabled) {
    layer_->setValueForKey(key, value);
    return;
  }
  const AnimationContext& context = contexts().back();
  // Read before the layer changes, and from the presentation layer: a fade to 1 that is turned
  // back to 0 when it shows 0.4 runs from 0.4 to 0 without a jump.
  CAValue from = layer_->presentationLayer()->valueForKey(key);
  // The layer itself takes the final value at once, so getters inside the block and during the
  // animation already return it.
  layer_->setValueForKey(key, value);
  Ref<CABasicAnimation> animation = makeAnimation(context);
  animation->setKeyPath(key);
  animation->setFromValue(std::move(from));
  animation->setToValue(layer_->valueForKey(key));
  animation->setDuration(context.duration);
  // The begin time is an absolute time on the run loop's clock, not an offset.
  if (context.delay > 0) animation->setBeginTime(RunLoopClock::now() + context.delay);
  std::shared_ptr<AnimationGroup> group = context.group;
  // Counted before the animation is added, so that its stop always finds it in the count.
  ++group->pending;
  animation->setCompletion([group](bool done) { group->animationStopped(done); });
  // The property's name is the animation's key, so a property has one animation at a time and a
  // new one replaces the last.
  layer_->addAnimation_forKey(animation, key);
}

CGRect UIView::frame() const {
  return layer_->frame();
}

void UIView::setFrame(CGRect frame) {
  frame = CGRectStandardize(frame);
  // Under a transform the frame is only the box around the turned view and does not give a bounds
  // size, so the view just moves. Without one, the frame (10, 20, 100, 50) gives bounds of 100 by
  // 50 and a center of (60, 45). The bounds' origin is kept.
  if (CGAffineTransformIsIdentity(transform())) {
    setBounds({bounds().origin, frame.size});
  }
  setCenter({CGRectGetMidX(frame), CGRectGetMidY(frame)});
}

void UIView::setBounds(CGRect bounds) {
  const CGSize old = this->bounds().size;
  changeLayer("bounds", bounds);
  // Compared with what the layer now holds. A change of the origin alone moves the content and
  // needs no layout or resizing.
  if (old != this->bounds().size) boundsSizeChanged(old);
}

void UIView::setCenter(CGPoint center) {
  changeLayer("position", center);
}

void UIView::setTransform(CGAffineTransform transform) {
  changeLayer("transform", transform);
}

void UIView::setAlpha(double alpha) {
  // std::clamp would pass NaN through, so it is turned into 0 first.
  changeLayer("opacity", std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0));
}

void UIView::setBackgroundColor(Ref<UIColor> color) {
  changeLayer("backgroundColor", std::move(color));
}

void UIView::setContentMode(UIViewContentMode mode) {
  constexpr UIViewContentMode kLastMode = 12;
  // A mode outside 0...12 is ignored and the present one stays.
  if (mode >= 0 && mode <= kLastMode) contentMode_ = mode;
}

void UIView::boundsSizeChanged(CGSize old) {
  setNeedsLayout();
  setNeedsDisplay();
  if (!autoresizesSubviews_) return;
  const CGSize now = bounds().size;
  // Each child's setFrame leads back here for its own children, so the resize travels down the
  // tree. Inside an animation block those changes are animated as well.
  for (const Ref<UIView>& child : subviews_) child->autoresize(old, now);
}

namespace {
// One axis: the lead margin, the length and the trail margin share the parent's change among
// their flexible parts, in proportion to their present sizes (equally when those are all 0).
std::array<double, 3> share(std::array<double, 3> parts, std::array<bool, 3> flexible,
                            double change) {
  double total = 0;
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    if (!flexible[i]) continue;
    // A negative part, such as the margin of a child that sticks out of its parent, counts as 0
    // and gets no share while another flexible part has a size.
    total += std::max(parts[i], 0.0);
    ++count;
  }
  // With nothing flexible on this axis, the lead margin and the length stay as they are.
  if (count == 0) return parts;
  for (int i = 0; i < 3; ++i) {
    if (!flexible[i]) continue;
    // Flexible margins of 10 and 30 with a change of 20 get weights of 1/4 and 3/4 and grow by 5
    // and 15, to 15 and 45.
    const double weight = total > 0 ? std::max(parts[i], 0.0) / total : 1.0 / count;
    parts[i] += change * weight;
  }
  return parts;
}
}  // namespace

void UIView::autoresize(CGSize oldParentSize, CGSize newParentSize) {
  const UIViewAutoresizing mask = autoresizingMask_;
  if (mask == UIViewAutoresizingNone) return;
  const CGRect f = frame();
  // The trail margin comes from the old parent size: a child at x = 10 with a width of 80 in a
  // parent of 100 has 10 left. If only the width is flexible and the parent grows to 120, the
  // child becomes 100 wide.
  const auto x = share({f.origin.x, f.size.width, oldParentSize.width - CGRectGetMaxX(f)},
                       {(mask & UIViewAutoresizingFlexibleLeftMargin) != 0,
                        (mask & UIViewAutoresizingFlexibleWidth) != 0,
                        (mask & UIViewAutoresizingFlexibleRightMargin) != 0},
                       newParentSize.width - oldParentSize.width);
  const auto y = share({f.origin.y, f.size.height, oldParentSize.height - CGRectGetMaxY(f)},
                       {(mask & UIViewAutoresizingFlexibleTopMargin) != 0,
                        (mask & UIViewAutoresizingFlexibleHeight) != 0,
                        (mask & UIViewAutoresizingFlexibleBottomMargin) != 0},
                       newParentSize.height - oldParentSize.height);
  // A shrinking parent can push a length below 0; it stops at 0. The trail margin is not used, as
  // the origin and length already fix it.
  setFrame(CGRectMake(x[0], y[0], std::max(x[1], 0.0), std::max(y[1], 0.0)));
}

void UIView::adopt(const Ref<UIView>& view, std::size_t index) {
  Ref<UIView> keep = view;  // removing it from its old superview may drop the last owner
  keep->removeFromSuperview();
  // A weak link upwards: the parent owns the child through subviews_, and the child does not keep
  // its parent alive.
  keep->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
  // The index is limited only after the removal, which may have shortened this very list: bringing
  // one of three children to the front passes 3, and 2 is then the last valid place.
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())),
                   std::move(keep));
  setNeedsLayout();
  view->setNeedsLayout();
}

void UIView::addSubview(const Ref<UIView>& view) {
  // A view that is already a child moves to the front.
  insertSubview_atIndex(view, static_cast<long>(subviews_.size()));
}

void UIView::insertSubview_atIndex(const Ref<UIView>& view, long index) {
  // A view that is this one or one of its superviews is refused, as it would make the tree a loop.
  // A negative index counts as 0, the back.
  if (view == nullptr || view.get() == this || isDescendantOfView(view)) return;
  adopt(view, static_cast<std::size_t>(std::max(index, 0L)));
}

void UIView::bringSubviewToFront(const Ref<UIView>& view) {
  if (view == nullptr || view->superview().get() != this) return;
  adopt(view, subviews_.size());
}

void UIView::sendSubviewToBack(const Ref<UIView>& view) {
  if (view == nullptr || view->superview().get() != this) return;
  adopt(view, 0);
}

void UIView::removeFromSuperview() {
  Ref<UIView> parent = superview_.lock();
  // The link is cleared even when the parent no longer exists.
  superview_.reset();
  if (parent == nullptr) return;
  // A view is among its parent's subviews once: the search stops there.
  auto& siblings = parent->subviews_;
  const auto at = std::find_if(siblings.begin(), siblings.end(),
                               [this](const Ref<UIView>& each) { return each.get() == this; });
  // The erase may destroy this view if the list held its last owner, so only the local `parent` is
  // used after it.
  if (at != siblings.end()) siblings.erase(at);
  parent->setNeedsLayout();
}

bool UIView::isDescendantOfView(const Ref<UIView>& view) const {
  if (view == nullptr) return false;
  // The walk starts at the view itself, so a view counts as its own descendant.
  for (Ref<const UIView> each = std::static_pointer_cast<const UIView>(shared_from_this());
       each != nullptr; each = each->superview()) {
    if (each == view) return true;
  }
  return false;
}

Ref<UIView> UIView::viewWithTag(long tag) {
  // The view is tested before its children, and each child's subtree in full before the next
  // child, back to front.
  if (tag_ == tag) return std::static_pointer_cast<UIView>(shared_from_this());
  for (const Ref<UIView>& child : subviews_) {
    if (Ref<UIView> found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

Ref<UIWindow> UIView::window() const {
  Ref<const UIView> root = std::static_pointer_cast<const UIView>(shared_from_this());
  while (Ref<UIView> parent = root->superview()) root = parent;
  // Null when the topmost view is not a window; a window answers itself.
  return std::dynamic_pointer_cast<UIWindow>(std::const_pointer_cast<UIView>(root));
}

UIEdgeInsets UIView::safeAreaInsets() const {
  Ref<UIWindow> host = window();
  // The host must bring its own version, since a window's window() is the window itself. A view
  // outside a window has no insets.
  return host != nullptr ? host->safeAreaInsets() : UIEdgeInsets{};
}

void UIView::setNeedsLayout() {
  needsLayout_ = true;
  scheduleLayoutPass();
}

void UIView::scheduleLayoutPass() {
  if (scheduledLayoutPass) return;
  scheduledLayoutPass = true;
  dispatch_async(dispatch_get_main_queue(), [] {
    // Cleared before the layout, so a view that asks for layout during the pass gets another one.
    scheduledLayoutPass = false;
    for (const Ref<UIWindow>& window : UIApplication::sharedApplication()->windows()) {
      window->layoutIfNeeded();
    }
  });
}

void UIView::layoutIfNeeded() {
  // layoutSubviews may take this view out of the tree; the reference keeps it alive to the end.
  Ref<UIView> keep = std::static_pointer_cast<UIView>(shared_from_this());
  if (needsLayout_) {
    // Cleared first, so a setNeedsLayout made by layoutSubviews itself is not lost.
    needsLayout_ = false;
    // Constraints place the subviews first, as the base layoutSubviews does on the device.
    UIViewConstraints::layoutSubviewsOf(*this);
    layoutSubviews();
  }
  const std::vector<Ref<UIView>> children = subviews_;  // layout may change the tree
  // Children are visited even when this view needed no layout, since one deeper down may. The
  // parent goes first because its layout sets their sizes and so marks them.
  for (const Ref<UIView>& child : children) child->layoutIfNeeded();
}

CGSize UIView::sizeThatFits(CGSize) const {
  // The base view has no content to measure and answers its present size, so sizeToFit leaves that
  // size as it is unless a subclass overrides this.
  return bounds().size;
}

void UIView::sizeToFit() {
  // The top left corner is read first and stays in place; the center moves with the new size.
  const CGPoint origin = frame().origin;
  const CGSize size = sizeThatFits(bounds().size);
  setFrame({origin, size});
}

void UIView::drawRect(CGRect) {}

Ref<UIView> UIView::hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) {
  if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
  // A miss ends the search for the whole subtree: a child that sticks out of its parent gets no
  // touches there.
  if (!pointInside_withEvent(point, event)) return nullptr;
  // A copy, so that an override which changes the tree does not upset the iteration.
  const std::vector<Ref<UIView>> children = subviews_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    // The last child is in front and is asked first. If no child takes the point, the view itself
    // does.
    if (Ref<UIView> hit = (*it)->hitTest_withEvent((*it)->fromSuperview(point), event)) return hit;
  }
  return std::static_pointer_cast<UIView>(shared_from_this());
}

bool UIView::pointInside_withEvent(CGPoint point, const Ref<UIEvent>&) const {
  const CGRect b = bounds();
  // The left and top edges belong to the view, the right and bottom ones do not, so of two views
  // that meet at x = 100 only the right one contains a point there.
  return point.x >= CGRectGetMinX(b) && point.x < CGRectGetMaxX(b) && point.y >= CGRectGetMinY(b) &&
         point.y < CGRectGetMaxY(b);
}

// The bounds' center sits on the layer's position; the transform turns about it.
CGPoint UIView::toSuperview(CGPoint point) const {
  const CGRect b = bounds();
  // With bounds (0, 0, 100, 50) and a center of (60, 45), the point (0, 0) is (-50, -25) from the
  // middle and lands on (10, 20). With the bounds' origin at (0, 30), it is the point (0, 30) that
  // lands there.
  const CGPoint offset{point.x - CGRectGetMidX(b), point.y - CGRectGetMidY(b)};
  const CGPoint turned = CGPointApplyAffineTransform(offset, transform());
  const CGPoint c = center();
  return {c.x + turned.x, c.y + turned.y};
}

CGPoint UIView::fromSuperview(CGPoint point) const {
  const CGPoint c = center();
  // Undoes toSuperview in the opposite order: first the position, then the transform, last the
  // bounds' middle.
  const CGPoint offset = CGPointApplyAffineTransform({point.x - c.x, point.y - c.y},
                                                     CGAffineTransformInvert(transform()));
  const CGRect b = bounds();
  return {offset.x + CGRectGetMidX(b), offset.y + CGRectGetMidY(b)};
}

CGPoint UIView::convertToScreen(CGPoint point) const {
  // The space above the topmost view is taken as the screen's, so the window's own position is
  // included.
  for (const UIView* view = this; view != nullptr; view = view->superview_.lock().get()) {
    point = view->toSuperview(point);
  }
  return point;
}

CGPoint UIView::convertFromScreen(CGPoint point) const {
  // The way down has to start at the topmost view, but the links only lead up, so the chain is
  // gathered first and then walked backwards.
  std::vector<Ref<const UIView>> chain;
  for (Ref<const UIView> view = std::static_pointer_cast<const UIView>(shared_from_this());
       view != nullptr; view = view->superview()) {
    chain.push_back(view);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) point = (*it)->fromSuperview(point);
  return point;
}

CGPoint UIView::convertPoint_toView(CGPoint point, const Ref<UIView>& view) const {
  // A null view means this view's window, and without a window the point stays in screen space.
  // Going through the screen also lets the two views lie in different windows.
  Ref<const UIView> target = view ? view : Ref<const UIView>(window());
  const CGPoint screen = convertToScreen(point);
  return target ? target->convertFromScreen(screen) : screen;
}

CGPoint UIView::convertPoint_fromView(CGPoint point, const Ref<UIView>& view) const {
  Ref<const UIView> source = view ? view : Ref<const UIView>(window());
  return convertFromScreen(source ? source->convertToScreen(point) : point);
}

namespace {
CGRect boundingBox(CGRect rect, const std::function<CGPoint(CGPoint)>& convert) {
  rect = CGRectStandardize(rect);
  // Under a rotation any corner can become the outermost, so all four are converted: a rectangle
  // of 100 by 50 given a quarter turn has a box of 50 by 100.
  const std::array<CGPoint, 4> corners{convert({CGRectGetMinX(rect), CGRectGetMinY(rect)}),
                                       convert({CGRectGetMaxX(rect), CGRectGetMinY(rect)}),
                                       convert({CGRectGetMinX(rect), CGRectGetMaxY(rect)}),
                                       convert({CGRectGetMaxX(rect), CGRectGetMaxY(rect)})};
  double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const CGPoint& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
}  // namespace

CGRect UIView::convertRect_toView(CGRect rect, const Ref<UIView>& view) const {
  return boundingBox(rect, [&](CGPoint p) { return convertPoint_toView(p, view); });
}

CGRect UIView::convertRect_fromView(CGRect rect, const Ref<UIView>& view) const {
  return boundingBox(rect, [&](CGPoint p) { return convertPoint_fromView(p, view); });
}

void UIView::addGestureRecognizer(const Ref<UIGestureRecognizer>& recognizer) {
  if (recognizer == nullptr) return;
  // A recogniser belongs to one view at a time. Adding it again to the same view moves it to the
  // end of the list.
  if (Ref<UIView> old = recognizer->view()) old->removeGestureRecognizer(recognizer);
  recognizer->setView(std::static_pointer_cast<UIView>(shared_from_this()));
  gestureRecognizers_.push_back(recognizer);
}

void UIView::removeGestureRecognizer(const Ref<UIGestureRecognizer>& recognizer) {
  if (recognizer == nullptr || recognizer->view().get() != this) return;
  // The argument may be an element of the list itself: hold it past the erase.
  const Ref<UIGestureRecognizer> removed = recognizer;
  std::erase(gestureRecognizers_, removed);
  removed->setView(nullptr);
}

Ref<UIResponder> UIView::nextResponder() const {
  Ref<UIViewController> controller = controller_.lock();
  // Only a controller's own root view passes events to it; other views go straight to their
  // superview. isViewLoaded comes first, so view() is asked only of a controller that has one.
  if (controller && controller->isViewLoaded() && controller->view().get() == this) {
    return controller;
  }
  return superview();
}

void UIView::animateWithDuration_delay_options_animations_completion(
    double duration, double delay, UIViewAnimationOptions options,
    const std::function<void()>& animations, std::function<void(bool)> completion) {
  // The spring fields keep their defaults, so makeAnimation picks the timing curve.
  runAnimationBlock({duration, delay, options}, animations, std::move(completion));
}

void UIView::
    animateWithDuration_delay_usingSpringWithDamping_initialSpringVelocity_options_animations_completion(
        double duration, double delay, double damping, double velocity,
        UIViewAnimationOptions options, const std::function<void()>& animations,
        std::function<void(bool)> completion) {
  runAnimationBlock({duration, delay, options, true, damping, velocity}, animations,
                    std::move(completion));
}

void UIView::animateWithDuration_animations_completion(double duration,
                                                       const std::function<void()>& animations,
                                                       std::function<void(bool)> completion) {
  // Options of 0 select the ease in and out curve.
  animateWithDuration_delay_options_animations_completion(duration, 0, 0, animations,
                                                          std::move(completion));
}

void UIView::animateWithDuration_animations(double duration,
                                            const std::function<void()>& animations) {
  animateWithDuration_animations_completion(duration, animations, nullptr);
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) {
  AnimationContext context;
  // This context covers a surrounding animation block until it is popped. It has no group, which
  // changeLayer does not reach while disabled is set. An animation block started inside the
  // actions pushes its own context and does animate.
  context.disabled = true;
  contexts().push_back(context);
  if (actions) actions();
  contexts().pop_back();
}
