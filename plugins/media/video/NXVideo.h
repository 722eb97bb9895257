#pragma once

#include <map>
#include <string>

#include "host/NXPlugin.h"
#include "plugins/media/video/H5VideoContext.h"

// The page video plugin ("Video"): players made by "VideoPlayer" ([id, [left, top, width,
// height], options, view name]) and driven by id, each an H5VideoContext in one table. Events
// go to the listening page's own callback, kept. A player closes on "VideoPlayer_close", when
// its page's frame closes, or with the plugin. Unknown ids do nothing; nothing answers an
// asynchronous call itself. Main thread only.
class NXVideo : public NXPlugin, public H5VideoContextDelegate {
  OBJC_CLASS(NXVideo, NXPlugin);

  ~NXVideo() override;

  void VideoPlayer(Ref<NXMethod> method);
  void VideoPlayer_play(Ref<NXMethod> method);
  void VideoPlayer_pause(Ref<NXMethod> method);
  void VideoPlayer_stop(Ref<NXMethod> method);
  void VideoPlayer_seek(Ref<NXMethod> method);
  void VideoPlayer_playbackRate(Ref<NXMethod> method);
  void VideoPlayer_sendDanmu(Ref<NXMethod> method);
  void VideoPlayer_requestFullScreen(Ref<NXMethod> method);
  void VideoPlayer_exitFullScreen(Ref<NXMethod> method);
  void VideoPlayer_show(Ref<NXMethod> method);
  void VideoPlayer_hide(Ref<NXMethod> method);
  void VideoPlayer_hideStatusBar(Ref<NXMethod> method);
  void VideoPlayer_showStatusBar(Ref<NXMethod> method);
  void VideoPlayer_close(Ref<NXMethod> method);
  void VideoPlayer_setOptions(Ref<NXMethod> method);
  void VideoPlayer_addEventListener(Ref<NXMethod> method);
  void resize(Ref<NXMethod> method);
  // Synchronous: {"uid": id, "name": view name} of the player named so (case aside), both ""
  // when there is none.
  std::string getVideoPlayerById(Ref<NXMethod> method);

  Ref<H5VideoPlayView> __getNativeViewById(const Json& id) const;
  // A kept success answer to the page frame `webviewId` (dropped when it is not open).
  void toSucessCallback_inWebview_withJSON_keepCallback(const std::string& callbackId,
                                                        const std::string& webviewId,
                                                        const Json& payload, bool keep) const;
  void sendEvent_toJsCallback_withParams_inWebview(const std::string& event,
                                                   const std::string& callbackId,
                                                   const Json& params,
                                                   const std::string& webviewId) override;

  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) override;
  void onAppFrameDidShow(const Ref<MVRCoreAppFrame>& frame) override;
  void onAppFrameDidHidden(const Ref<MVRCoreAppFrame>& frame) override;

 private:
  Ref<H5VideoContext> contextOf(const Ref<NXMethod>& method) const;
  std::string sysPath(const std::string& path) const;
  void close(const std::string& key);
  void applyOption(const Ref<H5VideoContext>& context, const std::string& key, Json value);
  template <class Each>
  void forEachInFrame(const Ref<MVRCoreAppFrame>& frame, Each each) const;

  std::map<std::string, Ref<H5VideoContext>> allVideoPlayer_;
};
