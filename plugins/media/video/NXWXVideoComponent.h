/*
 * Puts one player between two sides: the host drives it through the component overrides and the
 * page through the exported methods, while the player answers through the delegate overrides.
 * Those turn into page events or a resize of the overlaid child. The player and its settings exist
 * only once loadView or layoutDidFinish has run, so most entry points test for them first.
 */
#pragma once

#include "host/WXComponent.h"
#include "host/WXMethodCall.h"
#include "plugins/media/video/WXH5VideoContext.h"

// The video element of native-rendered pages: one player (WXH5VideoContext) whose container
// is the element's view, the page's bound events, the exported methods "play" to
// "showStatusBar", and one "o-scalable" child laid over the video and sized with it in full
// screen. Main thread only.
class NXWXVideoComponent : public WXComponent, public WXH5VideoContextDelegate {
  OBJC_CLASS(NXWXVideoComponent, WXComponent);

  ~NXWXVideoComponent() override;

  // Has to run before the view is loaded, as the player is built from the attributes stored here.
  void initWithRef_type_styles_attributes_events_weexInstance(
      const std::string& ref, const std::string& type, const Json& styles, const Json& attributes,
      const Json& events, const Ref<WXSDKInstance>& instance) override;
  Ref<UIView> loadView() override;
  void viewDidLoad() override;
  void layoutDidFinish() override;
  void updateAttributes(const Json& changed) override;
  void addEvent(const std::string& name) override;
  void removeEvent(const std::string& name) override;
  void insertSubview_atIndex(const Ref<WXComponent>& child, long index) override;

  static std::string wx_export_method_51() { return "play"; }
  static std::string wx_export_method_52() { return "pause"; }
  static std::string wx_export_method_53() { return "stop"; }
  static std::string wx_export_method_54() { return "playbackRate:"; }
  static std::string wx_export_method_55() { return "seek:"; }
  static std::string wx_export_method_56() { return "sendDanmu:"; }
  static std::string wx_export_method_57() { return "requestFullScreen:"; }
  static std::string wx_export_method_58() { return "exitFullScreen"; }
  static std::string wx_export_method_59() { return "hideStatusBar"; }
  static std::string wx_export_method_60() { return "showStatusBar"; }
  void play(Ref<WXMethodCall> call);
  void pause(Ref<WXMethodCall> call);
  void stop(Ref<WXMethodCall> call);
  void playbackRate(Ref<WXMethodCall> call);
  void seek(Ref<WXMethodCall> call);
  void sendDanmu(Ref<WXMethodCall> call);
  void requestFullScreen(Ref<WXMethodCall> call);
  void exitFullScreen(Ref<WXMethodCall> call);
  void hideStatusBar(Ref<WXMethodCall> call);
  void showStatusBar(Ref<WXMethodCall> call);

  // Local texts ("/", "_doc", "../", "./", "_www" and other page paths) go through the page's
  // confined conversion and become file URLs; texts with a scheme pass unchanged.
  std::string convertVideoUrlString(const std::string& text) const;
  // Applies changed attributes to the live player; anything but a non-empty object is ignored.
  void setOptions(const Json& options);
  void fullscreenchange_interfaceOrientation(bool on, long orientation);

  void sendEvent_withParams(const std::string& event, const Json& params) override;
  // Entering and leaving share one method, which picks the screen's size or the remembered one for
  // the child.
  void videoPlayerEnterFullScreen(long orientation) override {
    fullscreenchange_interfaceOrientation(true, orientation);
  }
  void videoPlayerExitFullScreen(long orientation) override {
    fullscreenchange_interfaceOrientation(false, orientation);
  }

  // Null until the player has been created.
  const Ref<WXH5VideoContext>& videoContext() const { return videoContext_; }
  const Ref<WXH5VideoPlaySetting>& setting() const { return setting_; }
  // Null when no child was inserted or the child has since been released.
  Ref<WXComponent> subCoverView() const { return subCoverView_.lock(); }

 private:
  void VideoPlayer();
  std::string sysPath(const std::string& path) const;
  Ref<WXH5VideoPlayView> player() const;
  // Points into this object, so the result must not outlive it; null for an unknown event.
  bool* flagOf(const std::string& name);

  Ref<WXH5VideoPlaySetting> setting_;
  // One flag per event the page can bind, all off until addEvent; sendEvent_withParams drops an
  // event whose flag is off.
  bool isplay_ = false;
  bool ispause_ = false;
  bool isended_ = false;
  bool istimeupdate_ = false;
  bool isfullscreenchange_ = false;
  bool iswaiting_ = false;
  bool iserror_ = false;
  bool fullscreenclick_ = false;
  bool controlstoggle_ = false;
  bool click_ = false;
  // Meaningful only together with subCoverView_, as both are set when the child is inserted.
  CGSize initViewSize_{};
  // Always an object: other input to the initializer is replaced by an empty one.
  Json pattributes_ = Json::object();
  Ref<WXH5VideoContext> videoContext_;
  // Weak, so the element does not prolong the child's life through this field.
  WeakRef<WXComponent> subCoverView_;
};
