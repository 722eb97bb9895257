#pragma once

#include "plugins/media/video/H5VideoPlayView.h"
#include "plugins/media/video/WXH5VideoPlaySetting.h"

// The player core on native-rendered pages: a plain view its component places (the
// component calls `prepareAutoPlay` once the view is in its superview).
class WXH5VideoPlayView : public H5VideoPlayView {
  OBJC_CLASS(WXH5VideoPlayView, H5VideoPlayView);

  void creatWithFrame_withSetting_withStyles(CGRect frame, const Ref<WXH5VideoPlaySetting>& setting,
                                             const nlohmann::ordered_json& styles);
};
