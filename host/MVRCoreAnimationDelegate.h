#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/objc/NSObject.h"

// Hears the end of a window transition it asked for, through MVRCoreAnimation's tracking: a
// delegate that is not tracked (or is gone) hears nothing. Called on the main thread.
class MVRCoreAnimationDelegate {
 public:
  virtual ~MVRCoreAnimationDelegate() = default;
  // `view` is the window that moved; `context` what the caller handed over (JSON null if none).
  virtual void animationDidEnd_finished_context(const Ref<NSObject>& view, bool finished,
                                                const nlohmann::ordered_json& context) = 0;
  // The end of a two-window animation: the moving window's id and the follow view's id.
  virtual void webViewAnimationDidEnd_viewUUID_finished_context(
      const std::string& webviewId, const std::string& viewUUID, bool finished,
      const nlohmann::ordered_json& context) = 0;
};
