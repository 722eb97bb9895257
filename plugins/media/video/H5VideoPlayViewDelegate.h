#pragma once

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"

class H5VideoPlayView;

// What a video player tells its context (both variants). Every method has an empty default,
// so a context implements only what it turns into page events.
class H5VideoPlayViewDelegate {
 public:
  virtual ~H5VideoPlayViewDelegate() = default;
  virtual void playerViewEnterFullScreen_interfaceOrientation(H5VideoPlayView&, long) {}
  // The context has put the player back into its container; native-rendered pages' players
  // put the container back among its siblings at the answered index.
  virtual long playerViewExitFullScreen(H5VideoPlayView&) { return 0; }
  // Native-rendered pages: told at once, before the turn ends.
  virtual void playerViewEnterFullScreenNoDelay_interfaceOrientation(H5VideoPlayView&, long) {}
  virtual void playerViewExitFullScreenNoDelay_interfaceOrientation(H5VideoPlayView&, long) {}
  virtual void onLayout_(H5VideoPlayView&) {}
  virtual void playerViewPlay(H5VideoPlayView&) {}
  virtual void playerViewPause(H5VideoPlayView&) {}
  virtual void playerViewEnded(H5VideoPlayView&) {}
  // A null error: the engine failed; otherwise there was no engine to play.
  virtual void playerView_playerError(H5VideoPlayView&, const Ref<NSError>&) {}
  virtual void playerView_timeUpdate_total(H5VideoPlayView&, float, float) {}
  virtual void playerViewBuffering(H5VideoPlayView&) {}
  virtual void controlstoggleEvent(const nlohmann::ordered_json&) {}
  virtual void clickFullScreenEvent(const nlohmann::ordered_json&) {}
  virtual void clickEvent() {}
};
