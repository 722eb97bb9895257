// Layout constraints without a solver: each view holds at most one constraint per attribute,
// and its superview's layout pass turns them into the view's frame, resolving first the
// siblings a constraint names. Per axis, two of (leading edge, trailing edge, centre, length)
// fix the frame; one alone moves the view and keeps its length. A cycle between siblings
// leaves the later view where it was. Main thread only.
#pragma once

#include <functional>
#include <unordered_map>

#include "platform/uikit/UIConstraintMaker.h"

class UIViewConstraints {
 public:
  using Block = std::function<void(UIConstraintMaker&)>;

  // make adds the block's constraints (replacing any held for the same attribute), update
  // does the same and reads as changing constants, remake drops every held one first. Each
  // marks the superview for layout.
  static void makeConstraints(const Ref<UIView>& view, const Block& block);
  static void updateConstraints(const Ref<UIView>& view, const Block& block);
  static void remakeConstraints(const Ref<UIView>& view, const Block& block);
  static void removeConstraints(const Ref<UIView>& view);

  // The layout pass of `superview`: frames its constrained subviews.
  static void layoutSubviewsOf(UIView& superview);

 private:
  struct Entry {
    WeakRef<UIView> view;
    UILayoutConstraintSet constraints;
  };
  class Pass;

  static void install(const Ref<UIView>& view, const Block& block, bool clear);
  static const Entry* entryFor(const UIView& view);
  static void dropDeadEntries();

  static std::unordered_map<const UIView*, Entry>& entries();
};
