/*
 * Joins a player view to a page: it holds the view and its container, implements the view's
 * delegate interface, and turns the view's reports into named page events. The simple reports are
 * forwarded inline to sendEvent with a fixed event name, and the ones that need more work are
 * overrides defined elsewhere. listeners_ is the table an event name is looked up in. Strong
 * references point down to the view and container, while the object that receives the events is
 * held weakly.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "plugins/media/video/H5VideoPlayView.h"

class H5VideoContext;

// What a page player's context hands its plugin: an event for a page callback.
class H5VideoContextDelegate {
 public:
  virtual ~H5VideoContextDelegate() = default;
  virtual void sendEvent_toJsCallback_withParams_inWebview(const std::string& event,
                                                           const std::string& callbackId,
                                                           const nlohmann::ordered_json& params,
                                                           const std::string& webviewId) = 0;
};

// One page player: the player view inside a transparent container placed in the page, the
// page's listeners (one callback per lower-case event name, with the listening page's id), and
// the player's reports turned into page events one main-loop turn later. Main thread only.
class H5VideoContext : public NSObject, public H5VideoPlayViewDelegate {
  OBJC_CLASS(H5VideoContext, NSObject);
  using Json = nlohmann::ordered_json;

  Ref<H5VideoContext> initWithFrame_withSetting_withStyles(CGRect frame,
                                                           const Ref<H5VideoPlaySetting>& setting,
                                                           const Json& styles);
  void setHostedView(const Ref<UIView>& view);
  void setFrame(CGRect frame);
  // The order is callback id, event, page id. They are three strings, so swapped arguments still
  // compile.
  void setListener_forEvt_forWebviewId(const std::string& callbackId, const std::string& event,
                                       const std::string& webviewId);
  void setHidden(bool hidden);
  void hideStatusBar();
  void showStatusBar();
  void destroy();

  // Returns a reference to the member, not a copy. Copy the Ref if the view must outlive a change
  // of this member.
  const Ref<H5VideoPlayView>& videoPlayView() const { return videoPlayView_; }
  const Ref<UIView>& hostedView() const { return hostedView_; }
  // Must implement H5VideoContextDelegate; held weakly.
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  const Json& uid() const { return uid_; }
  void setUid(Json uid) { uid_ = std::move(uid); }
  const std::optional<std::string>& userId() const { return userId_; }
  void setUserId(std::optional<std::string> name) { userId_ = std::move(name); }
  const std::string& webviewId() const { return webviewId_; }
  void setWebviewId(std::string id) { webviewId_ = std::move(id); }
  bool fullScreen() const { return fullScreen_; }

  // The player view's reports.
  void playerViewPlay(H5VideoPlayView&) override { sendEvent("play"); }
  void playerViewPause(H5VideoPlayView&) override { sendEvent("pause"); }
  void playerViewEnded(H5VideoPlayView&) override { sendEvent("ended"); }
  // The error object is dropped: the page gets "error" with an empty params object.
  void playerView_playerError(H5VideoPlayView&, const Ref<NSError>&) override {
    sendEvent("error");
  }
  void playerViewBuffering(H5VideoPlayView&) override { sendEvent("waiting"); }
  void playerView_timeUpdate_total(H5VideoPlayView&, float current, float total) override;
  void playerViewEnterFullScreen_interfaceOrientation(H5VideoPlayView&, long orientation) override;
  // On native-rendered pages the view uses the returned number as the index at which the container
  // goes back among its siblings. On other pages the view ignores it.
  long playerViewExitFullScreen(H5VideoPlayView&) override;
  // The view has already wrapped the data, as in {"detail": {"show": true}}, so it is passed on
  // unchanged as the whole params object.
  void controlstoggleEvent(const Json& detail) override { sendEvent("controlstoggle", detail); }
  void clickFullScreenEvent(const Json& detail) override { sendEvent("fullscreenclick", detail); }
  // The view calls this during its own layout, before it considers autoplay.
  void onLayout_(H5VideoPlayView& view) override;

 private:
  // The default is an empty object and not null, so an event without data still carries an object.
  void sendEvent(const std::string& event, const Json& params = Json::object());
  void deliver(const std::string& event, const Json& params);
  void fitContainer(CGRect frame);

  std::map<std::string, std::pair<std::string, std::string>> listeners_;
  bool fullScreen_ = false;
  bool isfist_ = false;
  Json uid_;
  std::optional<std::string> userId_;
  std::string webviewId_;
  WeakRef<NSObject> delegate_;
  Ref<H5VideoPlayView> videoPlayView_;
  Ref<UIView> hostedView_;
  // The braces zero the rectangle, so it can be read before a frame has been stored.
  CGRect hostedFrame_{};
};
