#pragma once

#include <functional>
#include <string>

#include "platform/objc/ClassBuilder.h"

class NSTimer;

// A frame callback on the main run loop's clock: once added, it calls its target's selector
// (with the link, "v@:@", or without) every 1/preferredFramesPerSecond seconds until
// invalidated. The run loop keeps it, and it keeps its target, until then, as on the device.
class CADisplayLink : public NSObject {
  OBJC_CLASS(CADisplayLink, NSObject);

  static constexpr long kMaximumFramesPerSecond = 60;

  ~CADisplayLink() override;

  static Ref<CADisplayLink> displayLinkWithTarget_selector(const Ref<NSObject>& target,
                                                           SEL selector);
  // The native twin.
  static Ref<CADisplayLink> displayLinkWithBlock(
      std::function<void(const Ref<CADisplayLink>&)> block);

  // Only the main run loop exists here; both arguments are accepted for the device's call.
  void addToRunLoop_forMode(const Ref<NSObject>& runLoop, const std::string& mode);
  void invalidate();
  bool isPaused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }
  // 0 (the default) or more than the screen's rate means the screen's rate (60).
  long preferredFramesPerSecond() const { return preferredFramesPerSecond_; }
  void setPreferredFramesPerSecond(long fps);
  // Clock seconds of the frame being shown, and of the next one.
  double timestamp() const { return timestamp_; }
  double targetTimestamp() const { return timestamp_ + duration(); }
  double duration() const;

 private:
  void tick();
  void schedule();

  Ref<NSObject> target_;
  SEL selector_ = nullptr;
  std::function<void(const Ref<CADisplayLink>&)> block_;
  Ref<NSTimer> timer_;
  bool paused_ = false;
  long preferredFramesPerSecond_ = 0;
  double timestamp_ = 0;
};
