// The drawing layer: strokes a finger draws over the picture, each with its colour and
// width, drawn with Cairo; the last one can be undone. The mosaic layer derives from it and
// paints its strokes with a brush image instead of a colour. Main thread only.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/graphics/CGContext.h"
#include "platform/uikit/UIView.h"

class LFDrawView : public UIView {
  OBJC_CLASS(LFDrawView, UIView);
  using Json = nlohmann::ordered_json;

  struct Stroke {
    std::vector<CGPoint> points;
    Ref<UIColor> color;
    double width = 5;
    int kind = 0;  // the mosaic layer's brush
  };

  Ref<UIView> initWithFrame(CGRect frame) override;

  // A stroke begins and ends.
  std::function<void()> drawBegan;
  std::function<void()> drawEnded;

  bool isDrawing() const { return drawing_; }
  bool canUndo() const { return !strokes_.empty(); }
  void undo();
  bool hasContent() const { return !strokes_.empty(); }
  const std::vector<Stroke>& strokes() const { return strokes_; }

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width);
  Ref<UIColor> lineColor() const { return lineColor_; }
  void setLineColor(Ref<UIColor> color) { lineColor_ = std::move(color); }

  Json data() const;
  void setData(const Json& data);

  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesCancelled_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void drawRect(CGRect rect) override;

 protected:
  // The kind a new stroke gets.
  virtual int strokeKind() const { return 0; }
  virtual void drawStroke(CGContextRef context, const Stroke& stroke);

 private:
  void endStroke();

  std::vector<Stroke> strokes_;
  bool drawing_ = false;
  double lineWidth_ = 5;
  Ref<UIColor> lineColor_ = UIColor::redColor();
};
