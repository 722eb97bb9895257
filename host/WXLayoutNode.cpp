/*
 * Records style sizes and gathers their changes into one later layout pass. Marks climb from the
 * changed node to its topmost ancestor, which queues the pass; the pass then descends through
 * marked nodes only, skipping unmarked branches.
 */
#include "host/WXLayoutNode.h"

#include <cmath>

#include "host/WXComponent.h"
#include "platform/foundation/Dispatch.h"

void WXLayoutNode::setStyleWidth(CGFloat width) {
  if (!std::isfinite(width) || width_ == width) return;
  width_ = width;
  markDirty();
}

void WXLayoutNode::setStyleHeight(CGFloat height) {
  if (!std::isfinite(height) || height_ == height) return;
  height_ = height;
  markDirty();
}

void WXLayoutNode::markDirty() {
  Ref<WXComponent> top = std::static_pointer_cast<WXComponent>(owner_.shared_from_this());
  for (Ref<WXComponent> at = top; at != nullptr; at = at->supercomponent()) {
    if (at->flexCssNode().dirty_) return;  // its pass is already due
    at->flexCssNode().dirty_ = true;
    top = at;
  }
  WeakRef<WXComponent> weak = top;
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (const auto component = weak.lock()) layOutMarked(component);
  });
}

void WXLayoutNode::layOutMarked(const Ref<WXComponent>& top) {
  if (!top->flexCssNode().dirty_) return;
  // Cleared before layout, so a size set during it can mark this node again.
  top->flexCssNode().dirty_ = false;
  top->layout();
  // Walks a copy, because laying out a child may change the list.
  for (const Ref<WXComponent>& child : std::vector<Ref<WXComponent>>(top->subcomponents())) {
    layOutMarked(child);
  }
}
