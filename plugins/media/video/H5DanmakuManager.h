// A video player's comment layer: a danmaku view over the player view, fed with the comments
// the player sends and timed against the layer's own clock, which counts 0.1 s of play time
// every 0.1 s once it has been started and wraps after 14,400 s. Pausing stops the view, not
// the clock; destroying stops the view and the clock. Main thread only.
#pragma once

#include <string>

#include "platform/foundation/NSTimer.h"
#include "platform/uikit/DanmakuView.h"

class H5DanmakuManager : public NSObject, public DanmakuViewDataSource, public DanmakuViewDelegate {
  OBJC_CLASS(H5DanmakuManager, NSObject);

  static constexpr double kTickSeconds = 0.1;
  static constexpr double kFontSize = 20;

  ~H5DanmakuManager() override;

  Ref<H5DanmakuManager> initWithView(const Ref<UIView>& view);
  void prepareDanmakus();
  void play();
  void pause();
  void destroy();
  // The text is taken by value: a page's comment is moved into its model, not copied.
  void sendDanmaku_withColor_time(std::string text, const Ref<UIColor>& color, float time);
  void sendDanmaku_withColor(std::string text, const Ref<UIColor>& color);

  Ref<DanmakuView> danmakuView() const { return danmakuView_; }
  double progressValue() const { return progressValue_; }
  double playTime() const { return progressValue_ * 120; }
  bool clockRunning() const { return timer_ != nullptr; }

  double playTimeWithDanmakuView(DanmakuView& view) override;
  double danmakuView_widthForDanmaku(DanmakuView& view, const Ref<DanmakuModel>& danmaku) override;
  Ref<DanmakuCell> danmakuView_cellForDanmaku(DanmakuView& view,
                                              const Ref<DanmakuModel>& danmaku) override;
  void prepareCompletedWithDanmakuView(DanmakuView& view) override;

 private:
  void onTimeCount();

  WeakRef<UIView> hostedView_;
  Ref<DanmakuView> danmakuView_;
  Ref<NSTimer> timer_;
  Ref<UIFont> font_;  // made once: making a font builds a Pango description
  double progressValue_ = 0;
};
