#pragma once

#include <utility>
#include <vector>

#include "platform/uikit/UITouch.h"

class UIWindow;

// The device's touch screen for tests and the runnable application: fingers go down, move
// and lift at screen points, and each change reaches UIApplication sendEvent: as one event
// carrying every finger on the screen. A finger belongs to the front-most visible window under
// it when it goes down. The gesture helpers run the main run loop between steps, so
// recognisers' timers fire at their clock times. Main thread only.
class UITouchSimulator {
 public:
  struct Step {
    CGPoint point;
    double seconds;  // from the start of the gesture
  };

  // The front-most visible window containing the screen point, or null.
  static Ref<UIWindow> windowAtPoint(CGPoint screenPoint);

  // Fingers down at once; empty when a point has no window (then nothing happens).
  static std::vector<Ref<UITouch>> down(const std::vector<CGPoint>& screenPoints);
  static void move(const std::vector<std::pair<Ref<UITouch>, CGPoint>>& moves);
  static void up(const std::vector<Ref<UITouch>>& touches);
  // Cancels every finger still down (the system took the screen).
  static void cancelAll();
  static const std::vector<Ref<UITouch>>& activeTouches();

  // One finger down and up, 50 ms apart. Answers false when no window is there.
  static bool tap(CGPoint screenPoint);
  static bool longPress(CGPoint screenPoint, double seconds);
  // Down at the first step, through the others at their times, up at the last.
  static bool drag(const std::vector<Step>& steps);
  // Two fingers 100 points apart about `center`, spreading to 100 * scale points over
  // `seconds` in frames of 1/60 s.
  static bool pinch(CGPoint center, double scale, double seconds);

  static void resetForTesting();

 private:
  static void send();
  static void runUntil(double clockTime);
};
