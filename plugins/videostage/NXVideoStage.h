#pragma once

#include <string>

#include "host/NXPlugin.h"
#include "plugins/media/video/H5VideoPlayView.h"

// The examples/video-stage module: `open:` ([callbackId, options]) puts a video player over
// the key window's root view, lays it out as the host lays out a page's native view, and
// answers every report of the player on the kept callback as {"type": EVENT, "detail": {...}};
// `call:` ([selector, argument]) sends the player one of "play", "pause", "stop", "seek:",
// "playbackReate:", "sendDanmaku:" or "clearDanmaku". Without a key window, `open:` answers
// the error -1; a call before `open:` or with another selector answers -2. Main thread only.
class NXVideoStage : public NXPlugin, public H5VideoPlayViewDelegate {
  OBJC_CLASS(NXVideoStage, NXPlugin);

  void open(Ref<NXMethod> method);
  void call(Ref<NXMethod> method);

  void playerViewPlay(H5VideoPlayView&) override { report("play"); }
  void playerViewPause(H5VideoPlayView&) override { report("pause"); }
  void playerViewEnded(H5VideoPlayView&) override { report("ended"); }
  void playerView_playerError(H5VideoPlayView&, const Ref<NSError>& error) override;
  void playerView_timeUpdate_total(H5VideoPlayView&, float current, float total) override;
  void playerViewBuffering(H5VideoPlayView&) override { report("waiting"); }

 private:
  void report(const std::string& type, const Json& detail = Json::object());

  std::string callbackId_;
  Ref<H5VideoPlayView> player_;
};
