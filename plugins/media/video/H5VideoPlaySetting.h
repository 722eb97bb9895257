// A video player's options: what a page asked for when it made the player, changed in place
// by the player and the front ends later. Pages spell the keys in kebab case; native-rendered
// pages (the WXH5VideoPlaySetting variant) in camel case. A plain record: nothing is checked
// beyond what the host's parameter reader does, and nobody is told of changes.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/objc/NSObject.h"

class H5VideoPlaySetting : public NSObject {
  OBJC_CLASS(H5VideoPlaySetting, NSObject);

  using Json = nlohmann::ordered_json;

  H5VideoPlaySetting() = default;
  // Reads a dictionary with at least one entry; anything else leaves the `init` values
  // (direction 0, no title, and on native-rendered pages no loading indicator).
  static Ref<H5VideoPlaySetting> settingWithOptions(const Json& options);
  void initWithOptions(const Json& options);
  // 0 for the number 0, 1 for 90, 2 for anything else (the empty text included).
  static long directionFromObject(const Json& value);
  // "contain" 0, "fill" 1, "cover" 2; anything else 0.
  static long objectFitFromObject(const Json& value);

  bool isNativePage() const { return nativePage_; }

  std::optional<std::string> url;
  double initialTime = 0;
  double duration = 0;
  bool isShowControls = true;
  Json danmuList;  // null when none
  bool isShowDanmuBtn = false;
  bool enableDanmu = false;
  bool isAutoplay = false;
  bool isLoop = false;
  bool isMuted = false;
  bool isEnablePageGesture = false;
  long direction = 0;
  bool isShowProgress = true;
  bool isShowFullscreenBtn = true;
  bool isShowPlayBtn = true;
  bool isShowMuteBtn = false;
  bool isShowCenterPlayBtn = true;
  bool isShowLoading = true;
  bool isEnableProgressGesture = true;
  long objectFit = 0;
  std::optional<std::string> poster;
  std::optional<std::string> position;  // pages only
  Json headers;                         // null when none
  Json advanced;                        // null when none
  bool vslideGestureInFullscreen = true;
  bool enablePlayGesture = false;
  std::optional<std::string> title;

 protected:
  explicit H5VideoPlaySetting(bool nativePage);

 private:
  std::string key(const char* kebab, const char* camel) const {
    return nativePage_ ? camel : kebab;
  }
  void readObjectFit(const Json& options);

  bool nativePage_ = false;
};
