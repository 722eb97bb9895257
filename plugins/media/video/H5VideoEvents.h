#pragma once

#include <nlohmann/json.hpp>

// What both players' contexts (page and native page) tell their pages, and their share of
// the application's full-screen mode. Main thread only.
class H5VideoEvents {
 public:
  using Json = nlohmann::ordered_json;

  // {"detail": {"currentTime", "duration"}}: a position past a known duration reads as it.
  static Json timeUpdate(float current, float total);
  // {"detail": {"fullScreen", "direction"}}: "vertical" for portrait orientations (1, 2).
  static Json fullScreenChange(bool fullScreen, long orientation);
  // Takes the application's full-screen mode unless it is on already; `held` says whether this
  // context took it (and so gives it back).
  static void takeFullScreenMode(bool& held);
  static void giveBackFullScreenMode(bool& held);
};
