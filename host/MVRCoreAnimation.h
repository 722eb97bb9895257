#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/MVRCoreAnimationDelegate.h"
#include "platform/uikit/UIView.h"

// Window transitions on the run loop's clock, by animation word, and the delegates that may
// hear their end. Words: "none", "fade-in"/"fade-out", "slide-in-right"/"slide-out-right",
// "pop-in"/"pop-out"; whether a word brings a window in or takes it out is the caller's (a
// hide with "fade-in" fades out), and any other word, or none, moves nothing and ends on the
// next turn. "pop" also moves the assign window a third of the width aside and back. Main
// thread only.
class MVRCoreAnimation final : public NSObject {
  OBJC_CLASS(MVRCoreAnimation, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<MVRCoreAnimation> Instance();

  // Runs the word on `view` for `seconds`; `completion(finished)` runs once on a later turn.
  // The view's alpha and transform are back to their resting values when an entering
  // transition ends; a leaving one leaves them moved for the caller to hide the view first.
  static void run(const Ref<UIView>& view, const std::string& word, double seconds, bool entering,
                  const Ref<UIView>& assign, std::function<void(bool)> completion);
  // Puts a view moved by a leaving transition back at rest (after it was hidden).
  static void restore(const Ref<UIView>& view, double alpha);

  void trackDelegate(const Ref<NSObject>& delegate);
  // By address, so a delegate can leave while it is being destroyed.
  void unTrackDelegate(const NSObject* delegate);
  bool isTracked(const Ref<NSObject>& delegate) const;
  // Tells a delegate that is still alive and tracked; anything else hears nothing.
  void animationDidEnd(const WeakRef<NSObject>& delegate, const Ref<NSObject>& view, bool finished,
                       const Json& context) const;
  void webViewAnimationDidEnd(const WeakRef<NSObject>& delegate, const std::string& webviewId,
                              const std::string& viewUUID, bool finished,
                              const Json& context) const;

 private:
  MVRCoreAnimationDelegate* trackedDelegate(const WeakRef<NSObject>& delegate,
                                            Ref<NSObject>& keep) const;

  struct Tracked {
    const NSObject* address;
    WeakRef<NSObject> delegate;
  };
  std::vector<Tracked> tracked_;
};
