// The mosaic layer: strokes painted with one of the three brush images (mosaic, blurry,
// smear), which show the picture's own pixels through the stroke. Main thread only.
#pragma once

#include <array>

#include "platform/graphics/UIImage.h"
#include "plugins/photo/editor/kit/LFDrawView.h"

class LFSplashView : public LFDrawView {
  OBJC_CLASS(LFSplashView, LFDrawView);

  int splashKind() const { return kind_; }
  void setSplashKind(int kind);
  void setBrush(int kind, Ref<UIImage> brush);

 protected:
  int strokeKind() const override { return kind_; }
  void drawStroke(CGContextRef context, const Stroke& stroke) override;

 private:
  int kind_ = 0;
  std::array<Ref<UIImage>, 3> brushes_;
};
