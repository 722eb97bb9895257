/*
 * Drives a per-frame callback from a repeating NSTimer. Adding the link starts the timer, each
 * tick stamps the clock time and then calls either the block or the target's selector, and
 * invalidate ends it. The timer's block and the link refer to each other, so a scheduled link
 * lives until that pair is broken.
 */
#include "platform/uikit/CADisplayLink.h"

#include <string_view>

#include "platform/foundation/NSTimer.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(CADisplayLink) {
  builder
      .classMethod<&CADisplayLink::displayLinkWithTarget_selector>(
          "displayLinkWithTarget:selector:")
      .method<&CADisplayLink::addToRunLoop_forMode>("addToRunLoop:forMode:")
      .method<&CADisplayLink::invalidate>("invalidate")
      .method<&CADisplayLink::isPaused>("isPaused")
      .method<&CADisplayLink::setPaused>("setPaused:")
      .method<&CADisplayLink::preferredFramesPerSecond>("preferredFramesPerSecond")
      .method<&CADisplayLink::setPreferredFramesPerSecond>("setPreferredFramesPerSecond:")
      .method<&CADisplayLink::timestamp>("timestamp")
      .method<&CADisplayLink::targetTimestamp>("targetTimestamp")
      .method<&CADisplayLink::duration>("duration");
}

CADisplayLink::~CADisplayLink() {
  if (timer_) timer_->invalidate();
}

Ref<CADisplayLink> CADisplayLink::displayLinkWithTarget_selector(const Ref<NSObject>& target,
                                                                 SEL selector) {
  auto link = objc_new<CADisplayLink>();
  link->target_ = target;
  link->selector_ = selector;
  return link;
}

Ref<CADisplayLink> CADisplayLink::displayLinkWithBlock(
    std::function<void(const Ref<CADisplayLink>&)> block) {
  auto link = objc_new<CADisplayLink>();
  link->block_ = std::move(block);
  return link;
}

// A link that already has a timer is left alone, so adding it twice does not double its rate.
void CADisplayLink::addToRunLoop_forMode(const Ref<NSObject>&, const std::string&) {
  if (timer_ == nullptr) schedule();
}

void CADisplayLink::schedule() {
  Ref<CADisplayLink> self = std::static_pointer_cast<CADisplayLink>(shared_from_this());
  timestamp_ = RunLoopClock::now();
  // The timer's block keeps the link alive while it is scheduled, as the run loop does.
  timer_ = NSTimer::scheduledTimerWithTimeInterval(duration(), true,
                                                   [self](const Ref<NSTimer>&) { self->tick(); });
}

void CADisplayLink::invalidate() {
  // The members are emptied before the timer is stopped, because its block holds a reference to
  // this link and releasing that may destroy the link. Nothing touches a member afterwards.
  Ref<NSTimer> timer = std::move(timer_);
  timer_ = nullptr;
  target_ = nullptr;
  block_ = nullptr;
  if (timer) timer->invalidate();
}

// A timer keeps the interval it was created with, so a scheduled link needs a new one. The old
// timer is stopped first, otherwise both would tick. Before the link is added, the rate is only
// stored.
void CADisplayLink::setPreferredFramesPerSecond(long fps) {
  preferredFramesPerSecond_ = fps < 0 ? 0 : fps;
  if (timer_ == nullptr) return;
  timer_->invalidate();
  schedule();
}

// Rates of 0 or 120 both give 1/60 s, while 30 gives 1/30 s.
double CADisplayLink::duration() const {
  const long fps =
      preferredFramesPerSecond_ <= 0 || preferredFramesPerSecond_ > kMaximumFramesPerSecond
          ? kMaximumFramesPerSecond
          : preferredFramesPerSecond_;
  return 1.0 / static_cast<double>(fps);
}

void CADisplayLink::tick() {
  // Stamped before the pause test, so timestamp() keeps advancing while callbacks are held back.
  timestamp_ = RunLoopClock::now();
  if (paused_) return;
  // Keeps the link alive if the callback invalidates it.
  Ref<CADisplayLink> self = std::static_pointer_cast<CADisplayLink>(shared_from_this());
  if (block_) {
    auto block = block_;  // the block may invalidate the link
    block(self);
  }
  if (target_ == nullptr || selector_ == nullptr) return;
  Ref<NSObject> target = target_;
  // A trailing colon means the selector takes an argument, so the link is passed; otherwise the
  // message goes out bare.
  if (std::string_view(sel_getName(selector_)).ends_with(':')) {
    objc_msgSend(target, selector_, Ref<NSObject>(self));
  } else {
    objc_msgSend(target, selector_);
  }
}
