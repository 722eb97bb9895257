/*
 * Keeps one process-wide list of the fingers on the screen and turns each change to it into a
 * UIEvent for UIApplication. The down, move and up calls first update the UITouch objects and then
 * call send, which delivers the whole list, drops the lifted fingers and marks the rest
 * stationary. The gesture helpers are built from those three, running the main run loop between
 * them up to a target clock time. The time, place and tap count of the last lift are kept so that
 * the next finger down can continue a multi-tap.
 */
#include "platform/uikit/UITouchSimulator.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIWindow.h"

namespace {
// A second tap counts as such within this time and distance of the last one's lift.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 20;
constexpr double kFrame = 1.0 / 60;
constexpr int kMaximumFrames = 600;  // a long pinch moves in coarser steps

struct Screen {
  std::vector<Ref<UITouch>> touches;
  // One second before clock zero: a first tap at clock 0 is then 1 s from this "lift", past the
  // 0.35 s interval, and counts as tap 1.
  double lastUpTime = -1;
  CGPoint lastUpPoint{};
  long lastTapCount = 0;
};

Screen& screen() {
  static Screen state;
  return state;
}

CGPoint lerp(CGPoint a, CGPoint b, double f) {
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}
}  // namespace

Ref<UIWindow> UITouchSimulator::windowAtPoint(CGPoint screenPoint) {
  std::vector<Ref<UIWindow>> windows = UIApplication::sharedApplication()->windows();
  // The front-most window is last in the list, so the walk runs from the end.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const Ref<UIWindow>& window = *it;
    if (window->isHidden()) continue;
    if (window->pointInside_withEvent(window->convertFromScreen(screenPoint), nullptr)) {
      return window;
    }
  }
  return nullptr;
}

const std::vector<Ref<UITouch>>& UITouchSimulator::activeTouches() {
  return screen().touches;
}

void UITouchSimulator::send() {
  auto event = objc_new<UIEvent>();
  event->setTouches(screen().touches, RunLoopClock::now());
  UIApplication::sharedApplication()->sendEvent(event);
  // Finished fingers leave the list only after the event has gone out, so that their last phase is
  // delivered once.
  std::erase_if(screen().touches, [](const Ref<UITouch>& touch) {
    return touch->phase() == UITouchPhaseEnded || touch->phase() == UITouchPhaseCancelled;
  });
  // The next event then shows as moved only the fingers that move after this one.
  for (const Ref<UITouch>& touch : screen().touches) touch->setPhase(UITouchPhaseStationary);
}

std::vector<Ref<UITouch>> UITouchSimulator::down(const std::vector<CGPoint>& screenPoints) {
  // Every point gets its window before any touch is made, so a miss on the second point leaves no
  // first finger behind.
  std::vector<std::pair<Ref<UIWindow>, CGPoint>> placed;
  for (const CGPoint& point : screenPoints) {
    Ref<UIWindow> window = windowAtPoint(point);
    if (window == nullptr) return {};
    placed.emplace_back(window, point);
  }
  Screen& state = screen();
  const double now = RunLoopClock::now();
  std::vector<Ref<UITouch>> made;
  for (const auto& [window, point] : placed) {
    // A lift at 1.00 s at (100, 100) with count 1, then a finger at 1.20 s at (110, 100), is 0.20
    // s and 10 points away: count 2. The loop leaves the last lift as it is, so fingers placed
    // together are all compared with the same one.
    const bool again = now - state.lastUpTime <= kMultiTapInterval &&
                       std::hypot(point.x - state.lastUpPoint.x, point.y - state.lastUpPoint.y) <=
                           kMultiTapDistance;
    auto touch = objc_new<UITouch>();
    touch->began(window, window->convertFromScreen(point), now, again ? state.lastTapCount + 1 : 1);
    state.touches.push_back(touch);
    made.push_back(touch);
  }
  for (const Ref<UITouch>& touch : state.touches) {
    if (std::ranges::find(made, touch) == made.end()) touch->setPhase(UITouchPhaseStationary);
  }
  send();
  return made;
}

void UITouchSimulator::move(const std::vector<std::pair<Ref<UITouch>, CGPoint>>& moves) {
  const double now = RunLoopClock::now();
  bool any = false;
  for (const auto& [touch, point] : moves) {
    // A finger may have been cancelled while the run loop ran between steps; it is skipped, and
    // without any left no event is sent.
    if (std::ranges::find(screen().touches, touch) == screen().touches.end()) continue;
    // The point is read in the window the finger went down in, even once the finger has left that
    // window.
    touch->moved(touch->window()->convertFromScreen(point), now);
    any = true;
  }
  if (any) send();
}

void UITouchSimulator::up(const std::vector<Ref<UITouch>>& touches) {
  Screen& state = screen();
  const double now = RunLoopClock::now();
  bool any = false;
  for (const Ref<UITouch>& touch : touches) {
    if (std::ranges::find(state.touches, touch) == state.touches.end()) continue;
    touch->ended(UITouchPhaseEnded, now);
    state.lastUpTime = now;
    // Kept in screen points, since the next finger may land in another window. Of several fingers
    // lifted together, the last one listed is remembered.
    state.lastUpPoint = touch->window()->convertToScreen(touch->windowLocation());
    state.lastTapCount = touch->tapCount();
    any = true;
  }
  if (any) send();
}

void UITouchSimulator::cancelAll() {
  if (screen().touches.empty()) return;
  const double now = RunLoopClock::now();
  // The last lift is not updated here, so a cancelled finger cannot be continued as a multi-tap.
  for (const Ref<UITouch>& touch : screen().touches) touch->ended(UITouchPhaseCancelled, now);
  send();
}

void UITouchSimulator::runUntil(double clockTime) {
  const double wait = clockTime - RunLoopClock::now();
  // A target that has already passed returns at once, without running the loop.
  if (wait > 0) NSRunLoop::main().runFor(wait);
}

bool UITouchSimulator::tap(CGPoint screenPoint) {
  std::vector<Ref<UITouch>> touches = down({screenPoint});
  if (touches.empty()) return false;
  runUntil(RunLoopClock::now() + 0.05);
  up(touches);
  return true;
}

bool UITouchSimulator::longPress(CGPoint screenPoint, double seconds) {
  std::vector<Ref<UITouch>> touches = down({screenPoint});
  if (touches.empty()) return false;
  // A negative, infinite or NaN time counts as 0: the finger lifts without the loop running in
  // between.
  runUntil(RunLoopClock::now() + (std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0));
  up(touches);
  return true;
}

bool UITouchSimulator::drag(const std::vector<Step>& steps) {
  if (steps.empty()) return false;
  // Step times are measured from this one start, not from the step before, so a slow handler does
  // not push the later steps back. The first step's time is a wait before the finger goes down.
  const double start = RunLoopClock::now();
  runUntil(start + steps.front().seconds);
  std::vector<Ref<UITouch>> touches = down({steps.front().point});
  if (touches.empty()) return false;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    runUntil(start + steps[i].seconds);
    move({{touches.front(), steps[i].point}});
  }
  up(touches);
  return true;
}

bool UITouchSimulator::pinch(CGPoint center, double scale, double seconds) {
  if (!std::isfinite(scale) || scale <= 0) return false;
  constexpr double kSpread = 100;
  // With the center at x = 200 and a scale of 2, the fingers start at 150 and 250 and end at 100
  // and 300.
  const CGPoint a0{center.x - kSpread / 2, center.y};
  const CGPoint b0{center.x + kSpread / 2, center.y};
  const CGPoint a1{center.x - kSpread * scale / 2, center.y};
  const CGPoint b1{center.x + kSpread * scale / 2, center.y};
  std::vector<Ref<UITouch>> touches = down({a0, b0});
  if (touches.size() != 2) return false;
  const double start = RunLoopClock::now();
  const double total = std::isfinite(seconds) ? std::max(seconds, kFrame) : kFrame;
  // At 1/60 s a frame, 20 s would take 1200 frames; capped at 600, each lasts 1/30 s and the total
  // time is unchanged.
  const int frames = std::clamp(static_cast<int>(std::ceil(total / kFrame)), 1, kMaximumFrames);
  for (int i = 1; i <= frames; ++i) {
    const double f = static_cast<double>(i) / frames;
    runUntil(start + total * f);
    // Both fingers move in one call, so a recogniser never measures one new position against one
    // old.
    move({{touches[0], lerp(a0, a1, f)}, {touches[1], lerp(b0, b1, f)}});
  }
  up(touches);
  return true;
}

void UITouchSimulator::resetForTesting() {
  // No event is sent: views and recognisers are not told that the fingers are gone.
  screen() = Screen{};
}
