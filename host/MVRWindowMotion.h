#pragma once

#include <nlohmann/json.hpp>

#include "host/MVRCoreAppFrame.h"

class MVRAppWindow;

// Windows moved sideways by the page or by the user's finger, on the run loop's clock.
//
// Two-window animation: each side is {"view": window id, "styles": {"fromLeft", "toLeft"}
// (points, "Npx" or "N%" of the container's width), "action": "show" | "hide" | "close" |
// "none", "duration": ms (the first side's sets both; default 300)}. Both move at once; at the
// end hidden or closed ones go, the others stay where they arrived, and the delegate hears
// webViewAnimationDidEnd with both ids.
//
// Drag: options {"direction": "left" | "right" (where the finger pulls the window; default
// "left"), "action": "hide" | "close" | "show" (what a drag past half the width does; default
// "hide")}; the bound window (its id) travels beside it, a width away, and is shown at that
// end. A release before half the width slides both back. At the end, the first plugin of the
// trigger window that answers drag_view:doAction: hears it for the window (2 show, 3 hide,
// 4 close) and for the bound window (2); the trigger window's callback id gets
// {"type": "end", "result": true | false}. Main thread only.
class MVRWindowMotion {
 public:
  using Json = nlohmann::ordered_json;

  static void animate(MVRAppWindow& window, const Json& first, const Json& follow,
                      const Ref<NSObject>& delegate, const Json& context);
  static void drag(MVRAppWindow& window, const Json& windowID, const Json& options,
                   const Json& bind, const Json& trigger, const Json& callbackId);

 private:
  struct Drag;
  static void dragChanged(const std::shared_ptr<Drag>& drag,
                          const Ref<UIGestureRecognizer>& recognizer);
  static void dragEnded(const std::shared_ptr<Drag>& drag, bool past);
};
