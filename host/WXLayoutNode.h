#pragma once

#include <optional>

#include "platform/objc/NSObject.h"
#include "platform/uikit/UIKitTypes.h"

class WXComponent;

// A component's layout node: a style size in points that, where set, wins over the element's
// "width" / "height" styles. A new value marks the node and its ancestors for a layout pass
// (stopping at the first ancestor already marked); the host runs the pass on a later turn of
// the main loop, laying out the marked components from the top. Main thread only.
class WXLayoutNode {
 public:
  explicit WXLayoutNode(WXComponent& owner) : owner_(owner) {}

  std::optional<CGFloat> styleWidth() const { return width_; }
  std::optional<CGFloat> styleHeight() const { return height_; }
  void setStyleWidth(CGFloat width);
  void setStyleHeight(CGFloat height);
  bool isDirty() const { return dirty_; }
  void markDirty();

 private:
  static void layOutMarked(const Ref<WXComponent>& top);

  WXComponent& owner_;
  std::optional<CGFloat> width_;
  std::optional<CGFloat> height_;
  bool dirty_ = false;
};
