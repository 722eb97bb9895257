/*
 * Hosts one player view in a container view and turns the player's callbacks into events for the
 * page's listeners. The container enters the view tree through setHostedView, or through onLayout_
 * when the player was put straight into some other view. Events pass through sendEvent to the main
 * queue and are matched with a listener in deliver. The initialiser has to run first, because the
 * layout methods use both views without checking them.
 */
#include "plugins/media/video/H5VideoContext.h"

#include <algorithm>
#include <cctype>

#include "host/MVRCore.h"
#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/media/video/H5VideoEvents.h"

OBJC_IMPLEMENT(H5VideoContext) {}

Ref<H5VideoContext> H5VideoContext::initWithFrame_withSetting_withStyles(
    CGRect frame, const Ref<H5VideoPlaySetting>& setting, const Json& styles) {
  videoPlayView_ = objc_new<H5VideoPlayView>();
  // Set before the view is initialised, so that callbacks made during its setup can already reach
  // this object.
  videoPlayView_->setDelegate(self());
  videoPlayView_->initWithFrame_withSetting_withStyles(frame, setting, styles);
  hostedView_ = objc_new<UIView>();
  hostedView_->setBackgroundColor(UIColor::clearColor());
  isfist_ = false;
  hostedFrame_ = frame;
  return std::static_pointer_cast<H5VideoContext>(self());
}

// The player fills the container, so its own frame starts at the origin: fitting a 320 by 180
// frame at (10, 20) puts the container there and the player at (0, 0) inside it.
void H5VideoContext::fitContainer(CGRect frame) {
  hostedView_->setFrame(frame);
  hostedFrame_ = {{0, 0}, frame.size};
  videoPlayView_->setFrame(hostedFrame_);
}

void H5VideoContext::setHostedView(const Ref<UIView>& view) {
  // A null view leaves the present hosting as it is.
  if (view == nullptr) return;
  videoPlayView_->removeFromSuperview();
  view->addSubview(hostedView_);
  hostedView_->addSubview(videoPlayView_);
  fitContainer(hostedFrame_);
}

void H5VideoContext::setFrame(CGRect frame) {
  fitContainer(frame);
  videoPlayView_->updateLayout();
}

void H5VideoContext::onLayout_(H5VideoPlayView& view) {
  const Ref<UIView> superview = view.superview();
  if (superview != nullptr && superview != hostedView_ && !isfist_) {
    const auto& subviews = superview->subviews();
    const auto found = std::ranges::find_if(subviews, [](const Ref<UIView>& each) {
      return each->isKindOfClass(H5VideoPlayView::class_());
    });
    if (found != subviews.end()) {
      const long index = found - subviews.begin();
      // Read while the player's frame is still in the superview's coordinates. It becomes the
      // container's frame, and fitContainer then moves the player to the container's origin.
      const CGRect frame = view.frame();
      superview->insertSubview_atIndex(hostedView_, index);
      if (hostedView_->subviews().empty()) hostedView_->addSubview(videoPlayView_);
      hostedView_->setFrame(frame);
      isfist_ = true;
    }
  }
  // Without the swap above, a layout pass changes nothing. After it, each pass fits the player to
  // the container again.
  if (!isfist_) return;
  fitContainer(hostedView_->frame());
  videoPlayView_->updateLayout();
}

void H5VideoContext::setListener_forEvt_forWebviewId(const std::string& callbackId,
                                                     const std::string& event,
                                                     const std::string& webviewId) {
  // There is one listener per event name: a later registration replaces the earlier one, and an
  // empty callback id silences the event in deliver.
  listeners_[event] = {callbackId, webviewId};
}

void H5VideoContext::setHidden(bool hidden) {
  videoPlayView_->zv_setHidden(hidden);
}

void H5VideoContext::hideStatusBar() {
  // While fullScreen_ is false the application's mode is left alone, so an inline player does not
  // affect it.
  if (fullScreen_) MVRCore::Instance()->setFullScreen(true);
}

void H5VideoContext::showStatusBar() {
  if (fullScreen_) MVRCore::Instance()->setFullScreen(false);
}

// A context closed while it holds the application's full-screen mode gives it back.
void H5VideoContext::destroy() {
  H5VideoEvents::giveBackFullScreenMode(fullScreen_);
  videoPlayView_->destroy();
  hostedView_->removeFromSuperview();
}

void H5VideoContext::playerView_timeUpdate_total(H5VideoPlayView&, float current, float total) {
  sendEvent("timeupdate", H5VideoEvents::timeUpdate(current, total));
}

void H5VideoContext::playerViewEnterFullScreen_interfaceOrientation(H5VideoPlayView&,
                                                                    long orientation) {
  H5VideoEvents::takeFullScreenMode(fullScreen_);
  sendEvent("fullscreenchange", H5VideoEvents::fullScreenChange(true, orientation));
}

long H5VideoContext::playerViewExitFullScreen(H5VideoPlayView&) {
  // The player goes back into the container before the animation, since its target frame is in the
  // container's coordinates.
  videoPlayView_->removeFromSuperview();
  hostedView_->addSubview(videoPlayView_);
  H5VideoEvents::giveBackFullScreenMode(fullScreen_);
  // The block holds the two views and not this context, so it stays valid if the context is
  // released first.
  const Ref<H5VideoPlayView> player = videoPlayView_;
  const Ref<UIView> container = hostedView_;
  UIView::animateWithDuration_animations(H5VideoPlayView::kBarAnimationSeconds,
                                         [player, container] {
                                           player->setFrame(container->bounds());
                                           container->layoutIfNeeded();
                                         });
  sendEvent("fullscreenchange", H5VideoEvents::fullScreenChange(false, 1));
  return 0;
}

void H5VideoContext::sendEvent(const std::string& event, const Json& params) {
  // The block carries its own copies of the name and parameters. Events still queued when the
  // context is released are dropped, and the player's callback returns before a listener is told.
  WeakRef<H5VideoContext> weak = std::static_pointer_cast<H5VideoContext>(self());
  dispatch_async(dispatch_get_main_queue(), [weak, event, params] {
    if (const auto context = weak.lock()) context->deliver(event, params);
  });
}

void H5VideoContext::deliver(const std::string& event, const Json& params) {
  const auto found = listeners_.find(event);
  // The listener is looked up at delivery, so one registered while the event was queued still
  // receives it.
  if (found == listeners_.end() || found->second.first.empty()) return;
  const Ref<NSObject> owner = delegate_.lock();
  // The cast gives null both for a delegate that has gone and for one of another type, so one
  // check covers both.
  auto* target = dynamic_cast<H5VideoContextDelegate*>(owner.get());
  if (target == nullptr) return;
  // A listener registered without a webview id is called in the context's own webview.
  const std::string& webview = found->second.second;
  target->sendEvent_toJsCallback_withParams_inWebview(event, found->second.first, params,
                                                      webview.empty() ? webviewId_ : webview);
}
