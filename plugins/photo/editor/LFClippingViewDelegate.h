// What the crop scroll view tells the editing view. Every method has a default that stands
// for a delegate that does not answer it.
#pragma once

#include <functional>

#include "platform/graphics/CGGeometry.h"

class LFClippingView;

class LFClippingViewDelegate {
 public:
  virtual ~LFClippingViewDelegate() = default;
  // Before a zoom, a reset, a quarter turn or a fit: the block the crop view calls with its
  // new frame inside the animation.
  virtual std::function<void(CGRect)> lf_clippingViewWillBeginZooming(LFClippingView&) {
    return {};
  }
  virtual void lf_clippingViewDidZoom(LFClippingView&) {}
  virtual void lf_clippingViewDidEndZooming(LFClippingView&) {}
  virtual void lf_clippingViewWillBeginDragging(LFClippingView&) {}
  virtual void lf_clippingViewDidEndDecelerating(LFClippingView&) {}
  // A quarter turn in crop mode; the answer says whether the delegate took it.
  virtual bool zv_rotate_angle(LFClippingView&, long) { return false; }
};
