#pragma once

#include <string>
#include <vector>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

// The look both full-screen tips share: a 155-point translucent square with a symbol, a title
// and a track of sixteen bars showing a value from 0 to 1. Shown at full opacity, it fades
// out over 0.8 s; a value arriving during the fade shows it fully again and restarts the fade.
// Subclasses say which bars a value shows. Main thread only.
class H5VideoTipView : public UIView {
  OBJC_CLASS(H5VideoTipView, UIView);

  static constexpr double kSide = 155;
  static constexpr double kFadeSeconds = 0.8;
  static constexpr int kBars = 16;

  void layoutSubviews() override;
  void createTips();
  void updateLongView(double value);
  void appearSoundView();
  void disAppearSoundView();
  const std::vector<Ref<UIImageView>>& tipArray() const { return tipArray_; }
  Ref<UILabel> title() const { return title_; }
  Ref<UIView> longView() const { return longView_; }

 protected:
  // Frame, background, symbol (the bundle's image), title and track.
  void buildTip(const std::string& image, const std::string& text);
  virtual double currentValue() const { return 0; }
  virtual bool showsBar(int index, double value) const;

 private:
  Ref<UIImageView> backImage_;
  Ref<UILabel> title_;
  Ref<UIView> longView_;
  std::vector<Ref<UIImageView>> tipArray_;
};
