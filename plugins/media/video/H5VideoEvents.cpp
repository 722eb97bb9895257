/*
 * Builds the payloads players send to their pages and, through a flag kept by the caller, lets
 * only the context that switched the application's full-screen mode on switch it off.
 */
#include "plugins/media/video/H5VideoEvents.h"

#include "host/MVRCore.h"

H5VideoEvents::Json H5VideoEvents::timeUpdate(float current, float total) {
  // 12.4 of 12 reads as 12; with a duration of 0 the position passes unchanged.
  if (current > total && total > 0) current = total;
  return {{"detail", {{"currentTime", current}, {"duration", total}}}};
}

H5VideoEvents::Json H5VideoEvents::fullScreenChange(bool fullScreen, long orientation) {
  const bool upright = orientation == 1 || orientation == 2;
  return {
      {"detail", {{"fullScreen", fullScreen}, {"direction", upright ? "vertical" : "horizontal"}}}};
}

void H5VideoEvents::takeFullScreenMode(bool& held) {
  const Ref<MVRCore> core = MVRCore::Instance();
  if (core->isFullScreen()) return;
  core->setFullScreen(true);
  held = true;
}

void H5VideoEvents::giveBackFullScreenMode(bool& held) {
  if (!held) return;
  held = false;
  MVRCore::Instance()->setFullScreen(false);
}
