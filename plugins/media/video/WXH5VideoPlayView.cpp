/*
 * Sets up the view at its frame, then runs the creation sequence, with default options for a null
 * setting.
 */
#include "plugins/media/video/WXH5VideoPlayView.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXH5VideoPlayView) {}

void WXH5VideoPlayView::creatWithFrame_withSetting_withStyles(
    CGRect frame, const Ref<WXH5VideoPlaySetting>& setting, const nlohmann::ordered_json&) {
  initWithFrame(frame);
  creationSequence(setting != nullptr ? setting : objc_new<WXH5VideoPlaySetting>());
}
