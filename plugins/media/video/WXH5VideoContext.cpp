/*
 * Places the player view in a container view and turns the player's reports into events for a
 * weakly held delegate. initWithFrame must run before creatFrame_withSetting_withStyles, which
 * needs the container. Events wait for the main queue, while the NoDelay full-screen reports reach
 * the delegate directly. The full-screen flag links the enter, exit and destroy paths with the
 * status bar calls.
 */
#include "plugins/media/video/WXH5VideoContext.h"

#include "host/MVRCore.h"
#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIViewConstraints.h"
#include "plugins/media/video/H5VideoEvents.h"

OBJC_IMPLEMENT(WXH5VideoContext) {}

Ref<WXH5VideoContext> WXH5VideoContext::initWithFrame(CGRect) {
  // The given frame is ignored: the container stays at zero size until
  // creatFrame_withSetting_withStyles places it.
  tVideoPlayView_ = objc_new<UIView>();
  tVideoPlayView_->initWithFrame(CGRectZero);
  return std::static_pointer_cast<WXH5VideoContext>(self());
}

void WXH5VideoContext::creatFrame_withSetting_withStyles(CGRect frame,
                                                         const Ref<WXH5VideoPlaySetting>& setting,
                                                         const Json& styles) {
  tVideoPlayView_->setFrame(frame);
  // Later calls only move the views; their setting and styles are not read.
  if (videoPlayView_ == nullptr) {
    videoPlayView_ = objc_new<WXH5VideoPlayView>();
    // Set before creation, so reports made while the player is being created already have a
    // receiver.
    videoPlayView_->setDelegate(self());
    videoPlayView_->creatWithFrame_withSetting_withStyles(frame, setting, styles);
    tVideoPlayView_->addSubview(videoPlayView_);
  }
  // The player may sit elsewhere during full screen and is then left alone. Inside a container at
  // (10, 20, 300, 200) it gets (0, 0, 300, 200).
  if (videoPlayView_->superview() == tVideoPlayView_) {
    videoPlayView_->setFrame(tVideoPlayView_->bounds());
  }
}

// A context closed while it holds the application's full-screen mode gives it back.
void WXH5VideoContext::destroy() {
  H5VideoEvents::giveBackFullScreenMode(fullScreen_);
  if (videoPlayView_ != nullptr) videoPlayView_->destroy();
}

void WXH5VideoContext::hideStatusBar() {
  if (fullScreen_) MVRCore::Instance()->setFullScreen(true);
}

void WXH5VideoContext::showStatusBar() {
  if (fullScreen_) MVRCore::Instance()->setFullScreen(false);
}

WXH5VideoContextDelegate* WXH5VideoContext::target() const {
  const Ref<NSObject> owner = delegate_.lock();
  // The result does not keep the component alive, so use it at once and do not store it. It is
  // null when the delegate is gone or lacks the interface.
  return dynamic_cast<WXH5VideoContextDelegate*>(owner.get());
}

void WXH5VideoContext::playerView_timeUpdate_total(H5VideoPlayView&, float current, float total) {
  sendEvent("timeupdate", H5VideoEvents::timeUpdate(current, total));
}

void WXH5VideoContext::playerViewEnterFullScreen_interfaceOrientation(H5VideoPlayView&,
                                                                      long orientation) {
  H5VideoEvents::takeFullScreenMode(fullScreen_);
  sendEvent("fullscreenchange", H5VideoEvents::fullScreenChange(true, orientation));
}

// The container comes back on top of its siblings; the player answers where it goes (0).
long WXH5VideoContext::playerViewExitFullScreen(H5VideoPlayView&) {
  videoPlayView_->removeFromSuperview();
  tVideoPlayView_->addSubview(videoPlayView_);
  if (const Ref<UIView> parent = tVideoPlayView_->superview()) {
    tVideoPlayView_->removeFromSuperview();
    parent->addSubview(tVideoPlayView_);
  }
  H5VideoEvents::giveBackFullScreenMode(fullScreen_);
  // Runs after the player is back in the container, because its edges are tied to that view.
  UIViewConstraints::remakeConstraints(
      videoPlayView_, [this](UIConstraintMaker& m) { m.edges().equalTo(tVideoPlayView_); });
  sendEvent("fullscreenchange", H5VideoEvents::fullScreenChange(false, 1));
  return 0;
}

void WXH5VideoContext::playerViewEnterFullScreenNoDelay_interfaceOrientation(H5VideoPlayView&,
                                                                             long orientation) {
  if (auto* component = target()) component->videoPlayerEnterFullScreen(orientation);
}

void WXH5VideoContext::playerViewExitFullScreenNoDelay_interfaceOrientation(H5VideoPlayView&,
                                                                            long orientation) {
  if (auto* component = target()) component->videoPlayerExitFullScreen(orientation);
}

void WXH5VideoContext::sendEvent(const std::string& event, const Json& params) {
  // A queued event does not keep a closed context alive, and the delegate is looked up at
  // delivery, not when the event is sent.
  WeakRef<WXH5VideoContext> weak = std::static_pointer_cast<WXH5VideoContext>(self());
  dispatch_async(dispatch_get_main_queue(), [weak, event, params] {
    const auto context = weak.lock();
    if (context == nullptr) return;
    if (auto* component = context->target()) component->sendEvent_withParams(event, params);
  });
}
