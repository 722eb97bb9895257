#pragma once

#include "platform/uikit/UIPanGestureRecognizer.h"

using UIRectEdge = unsigned long;
inline constexpr UIRectEdge UIRectEdgeNone = 0;
inline constexpr UIRectEdge UIRectEdgeTop = 1 << 0;
inline constexpr UIRectEdge UIRectEdgeLeft = 1 << 1;
inline constexpr UIRectEdge UIRectEdgeBottom = 1 << 2;
inline constexpr UIRectEdge UIRectEdgeRight = 1 << 3;
inline constexpr UIRectEdge UIRectEdgeAll = 15;

// A pan that only starts within `kEdgeWidth` points of one of its edges of the window.
class UIScreenEdgePanGestureRecognizer : public UIPanGestureRecognizer {
  OBJC_CLASS(UIScreenEdgePanGestureRecognizer, UIPanGestureRecognizer);

  static constexpr double kEdgeWidth = 20;

  UIRectEdge edges() const { return edges_; }
  void setEdges(UIRectEdge edges) { edges_ = edges; }

 protected:
  bool acceptsStart(CGPoint windowPoint) const override;

 private:
  UIRectEdge edges_ = UIRectEdgeNone;
};
