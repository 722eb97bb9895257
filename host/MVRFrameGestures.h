#pragma once

#include "host/MVRCoreAppFrame.h"

// What the user does to a window directly. A drag from the left screen edge (when the
// window's "popGesture" is "close" or "hide") moves the window with the finger, posting the
// gesture's start, moves and end ({"x", "y"} of the finger in the container; the end adds
// "result"); released past half the window's width it closes or hides the window, else the
// window slides back. A window's "mask" is a coloured view over its page; a tap on it posts
// the mask click. Main thread only.
class MVRFrameGestures {
 public:
  // Adds the edge drag once; its "popGesture" decides at the end what happens.
  static void attachPopGesture(const Ref<MVRCoreAppFrame>& frame);
  // Puts a mask of `color` over the page (in place of an earlier one); null takes it away.
  static void setMask(const Ref<MVRCoreAppFrame>& frame, const Ref<UIColor>& color);
  // Adds, once, the downward drag on the page that pull-to-refresh and the bounce read: the
  // frame hears how far the finger went down when it lifts.
  static void attachPullGesture(const Ref<MVRCoreAppFrame>& frame);

 private:
  static void popGestureChanged(const Ref<MVRCoreAppFrame>& frame,
                                const Ref<UIGestureRecognizer>& recognizer);
  static void popGestureEnded(const Ref<MVRCoreAppFrame>& frame, nlohmann::ordered_json info,
                              double travelled);
};
