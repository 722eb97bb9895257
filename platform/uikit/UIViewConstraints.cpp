/*
 * Keeps layout constraints for views in a side table keyed by view address and turns them into
 * frames. Installing runs the caller's block on a maker, merges the result into the view's entry
 * and marks the superview for layout. Laying out a superview then walks its subviews, settling a
 * sibling that a constraint names before the view that depends on it. Each axis is solved
 * separately from up to four values, starting from the present frame. The table is shared static
 * state without a lock, and holds its views weakly.
 */
#include "platform/uikit/UIViewConstraints.h"

#include <algorithm>
#include <unordered_set>

namespace {

using A = UILayoutAttribute;

CGFloat valueOf(CGRect rect, A attribute) {
  switch (attribute) {
    case A::Left:
      return CGRectGetMinX(rect);
    case A::Right:
      return CGRectGetMaxX(rect);
    case A::Top:
      return CGRectGetMinY(rect);
    case A::Bottom:
      return CGRectGetMaxY(rect);
    case A::Width:
      return rect.size.width;
    case A::Height:
      return rect.size.height;
    case A::CenterX:
      return CGRectGetMidX(rect);
    case A::CenterY:
      return CGRectGetMidY(rect);
  }
  return 0;
}

struct AxisValues {
  std::optional<CGFloat> leading, trailing, centre, length;
};

// Origin and length on one axis from whichever of the four values are given.
void solveAxis(const AxisValues& v, CGFloat& origin, CGFloat& length) {
  // A given length wins: with leading and trailing also set, trailing is ignored.
  if (v.length) {
    length = *v.length;
    if (v.leading) {
      origin = *v.leading;
    } else if (v.trailing) {
      origin = *v.trailing - length;
    } else if (v.centre) {
      origin = *v.centre - length / 2;
    }
  } else if (v.leading && v.trailing) {
    origin = *v.leading;
    length = *v.trailing - *v.leading;
  } else if (v.leading && v.centre) {
    origin = *v.leading;
    // Leading 10 and centre 60 give a length of 100.
    length = 2 * (*v.centre - *v.leading);
  } else if (v.trailing && v.centre) {
    length = 2 * (*v.trailing - *v.centre);
    origin = *v.trailing - length;
  } else if (v.leading) {
    // With one position and no length, the length passed in is kept and only the origin moves.
    origin = *v.leading;
  } else if (v.trailing) {
    origin = *v.trailing - length;
  } else if (v.centre) {
    origin = *v.centre - length / 2;
  }
  // Crossed edges, such as leading 80 and trailing 50, collapse to zero length instead of a
  // negative one.
  length = std::max<CGFloat>(0, length);
}

}  // namespace

std::unordered_map<const UIView*, UIViewConstraints::Entry>& UIViewConstraints::entries() {
  static std::unordered_map<const UIView*, Entry> held;
  return held;
}

const UIViewConstraints::Entry* UIViewConstraints::entryFor(const UIView& view) {
  const auto found = entries().find(&view);
  if (found == entries().end()) return nullptr;
  // A freed view's address may come back as another view.
  if (found->second.view.lock().get() != &view) return nullptr;
  return &found->second;
}

void UIViewConstraints::dropDeadEntries() {
  std::erase_if(entries(), [](const auto& item) { return item.second.view.expired(); });
}

void UIViewConstraints::install(const Ref<UIView>& view, const Block& block, bool clear) {
  if (view == nullptr) return;
  UIConstraintMaker maker;
  // Runs before the entry reference below is taken, so a block that itself changes the table
  // cannot leave that reference dangling.
  if (block) block(maker);
  static size_t sizeAfterSweep = 0;
  // Sweeping only after such growth keeps its cost small per install: the first sweep comes at 65
  // entries, and if 40 survive, the next at 145.
  if (entries().size() > 2 * sizeAfterSweep + 64) {
    dropDeadEntries();
    sizeAfterSweep = entries().size();
  }
  Entry& entry = entries()[view.get()];
  // A newly created entry has no view yet, so it is filled in here too, as is one left by a freed
  // view at the same address.
  if (entry.view.lock() != view || clear) entry = Entry{view, {}};
  for (size_t i = 0; i < kUILayoutAttributeCount; ++i) {
    // Attributes the block did not mention keep their earlier constraint.
    if (maker.constraints()[i]) entry.constraints[i] = maker.constraints()[i];
  }
  if (const Ref<UIView> parent = view->superview()) parent->setNeedsLayout();
}

void UIViewConstraints::makeConstraints(const Ref<UIView>& view, const Block& block) {
  install(view, block, false);
}

void UIViewConstraints::updateConstraints(const Ref<UIView>& view, const Block& block) {
  install(view, block, false);
}

void UIViewConstraints::remakeConstraints(const Ref<UIView>& view, const Block& block) {
  install(view, block, true);
}

void UIViewConstraints::removeConstraints(const Ref<UIView>& view) {
  if (view != nullptr && entryFor(*view) != nullptr) entries().erase(view.get());
}

// One layout pass of a superview: each constrained subview once, named siblings first.
class UIViewConstraints::Pass {
 public:
  explicit Pass(UIView& superview) : superview_(superview) {}

  void resolve(UIView& view) {
    // Marking the view as started before recursing ends cycles: if A names B and B names A, B is
    // solved from A's present frame, then A from B's new one.
    if (done_.contains(&view) || !started_.insert(&view).second) return;
    const Entry* entry = entryFor(view);
    if (entry == nullptr) return;
    const UILayoutConstraintSet constraints = entry->constraints;  // resolving may add entries
    for (const auto& constraint : constraints) {
      if (!constraint || !constraint->hasItem) continue;
      const Ref<UIView> item = constraint->item.lock();
      if (item != nullptr && item.get() != &superview_ && item->superview().get() == &superview_) {
        resolve(*item);
      }
    }
    apply(view, constraints);
    done_.insert(&view);
  }

 private:
  std::optional<CGFloat> target(A attribute, const std::optional<UILayoutConstraint>& c) const {
    if (!c) return std::nullopt;
    if (!c->hasItem) {
      // A size without an item is the constant itself; a position is an offset from the
      // superview's same attribute, so right with -16 in bounds 0 to 320 gives 304.
      if (attribute == A::Width || attribute == A::Height) return c->constant;
      return valueOf(superview_.bounds(), attribute) + c->constant;
    }
    const Ref<UIView> item = c->item.lock();
    // A freed item drops the constraint, as if the attribute had not been set.
    if (item == nullptr) return std::nullopt;
    CGRect rect;
    if (item.get() == &superview_) {
      // Bounds, not frame, because subview frames are expressed in the superview's bounds space.
      rect = superview_.bounds();
    } else if (item->superview().get() == &superview_) {
      rect = item->frame();
    } else {
      rect = item->convertRect_toView(item->bounds(),
                                      std::static_pointer_cast<UIView>(superview_.self()));
    }
    return valueOf(rect, c->itemAttribute) + c->constant;
  }

  void apply(UIView& view, const UILayoutConstraintSet& c) const {
    const auto at = [&](A attribute) {
      return target(attribute, c[static_cast<size_t>(attribute)]);
    };
    CGRect frame = view.frame();
    solveAxis({at(A::Left), at(A::Right), at(A::CenterX), at(A::Width)}, frame.origin.x,
              frame.size.width);
    solveAxis({at(A::Top), at(A::Bottom), at(A::CenterY), at(A::Height)}, frame.origin.y,
              frame.size.height);
    // Skipping an equal frame keeps a settled layout from triggering further work.
    if (!CGRectEqualToRect(frame, view.frame())) view.setFrame(frame);
  }

  UIView& superview_;
  std::unordered_set<const UIView*> started_;
  std::unordered_set<const UIView*> done_;
};

void UIViewConstraints::layoutSubviewsOf(UIView& superview) {
  if (entries().empty()) return;
  Pass pass(superview);
  // A copy, so the loop stays valid and the children stay alive if setting frames changes the
  // subview list.
  const std::vector<Ref<UIView>> children = superview.subviews();
  for (const Ref<UIView>& child : children) pass.resolve(*child);
}
