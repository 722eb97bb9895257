#pragma once

#include "plugins/media/video/WXH5VideoPlayView.h"

// What a native-page player's context hands its component: events, and the full-screen turns
// as they start.
class WXH5VideoContextDelegate {
 public:
  virtual ~WXH5VideoContextDelegate() = default;
  virtual void sendEvent_withParams(const std::string& event,
                                    const nlohmann::ordered_json& params) = 0;
  virtual void videoPlayerEnterFullScreen(long) {}
  virtual void videoPlayerExitFullScreen(long) {}
};

// One native-page player: the player view inside a plain container (the component's view),
// its reports turned into events one main-loop turn later. Main thread only.
class WXH5VideoContext : public NSObject, public H5VideoPlayViewDelegate {
  OBJC_CLASS(WXH5VideoContext, NSObject);
  using Json = nlohmann::ordered_json;

  Ref<WXH5VideoContext> initWithFrame(CGRect);
  // Frames the container; the first call also makes the player inside it.
  void creatFrame_withSetting_withStyles(CGRect frame, const Ref<WXH5VideoPlaySetting>& setting,
                                         const Json& styles);
  void destroy();
  void hideStatusBar();
  void showStatusBar();

  const Ref<WXH5VideoPlayView>& videoPlayView() const { return videoPlayView_; }
  const Ref<UIView>& tVideoPlayView() const { return tVideoPlayView_; }
  // Must implement WXH5VideoContextDelegate; held weakly.
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  bool fullScreen() const { return fullScreen_; }

  // The player view's reports.
  void playerViewPlay(H5VideoPlayView&) override { sendEvent("play"); }
  void playerViewPause(H5VideoPlayView&) override { sendEvent("pause"); }
  void playerViewEnded(H5VideoPlayView&) override { sendEvent("ended"); }
  void playerView_playerError(H5VideoPlayView&, const Ref<NSError>&) override {
    sendEvent("error");
  }
  void playerViewBuffering(H5VideoPlayView&) override { sendEvent("waiting"); }
  void playerView_timeUpdate_total(H5VideoPlayView&, float current, float total) override;
  void playerViewEnterFullScreen_interfaceOrientation(H5VideoPlayView&, long orientation) override;
  long playerViewExitFullScreen(H5VideoPlayView&) override;
  void playerViewEnterFullScreenNoDelay_interfaceOrientation(H5VideoPlayView&,
                                                             long orientation) override;
  void playerViewExitFullScreenNoDelay_interfaceOrientation(H5VideoPlayView&,
                                                            long orientation) override;
  void controlstoggleEvent(const Json& detail) override { sendEvent("controlstoggle", detail); }
  void clickFullScreenEvent(const Json& detail) override { sendEvent("fullscreenclick", detail); }
  void clickEvent() override { sendEvent("click"); }

 private:
  WXH5VideoContextDelegate* target() const;
  void sendEvent(const std::string& event, const Json& params = Json::object());

  bool fullScreen_ = false;
  WeakRef<NSObject> delegate_;
  Ref<WXH5VideoPlayView> videoPlayView_;
  Ref<UIView> tVideoPlayView_;
};
