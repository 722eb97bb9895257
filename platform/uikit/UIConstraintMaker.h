// Collects the constraints of one make/update/remake block: select one or more attributes of
// the view, then say what they equal, optionally plus an offset:
//   make.left().equalTo(other, UILayoutAttribute::Right).offset(5);
//   make.edges().equalTo(superview);
//   make.size().equalTo(CGSize{40, 40});
// A constant for a position attribute is measured from the superview's same edge or centre;
// for a width or height it is the length itself.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/uikit/UIView.h"

enum class UILayoutAttribute { Left, Right, Top, Bottom, Width, Height, CenterX, CenterY };
inline constexpr size_t kUILayoutAttributeCount = 8;

struct UILayoutConstraint {
  // Null with hasItem set: the item is gone and the constraint is skipped.
  WeakRef<UIView> item;
  bool hasItem = false;
  UILayoutAttribute itemAttribute = UILayoutAttribute::Left;
  CGFloat constant = 0;
};

using UILayoutConstraintSet =
    std::array<std::optional<UILayoutConstraint>, kUILayoutAttributeCount>;

class UIConstraintMaker {
 public:
  UIConstraintMaker& left() { return select({UILayoutAttribute::Left}); }
  UIConstraintMaker& right() { return select({UILayoutAttribute::Right}); }
  UIConstraintMaker& top() { return select({UILayoutAttribute::Top}); }
  UIConstraintMaker& bottom() { return select({UILayoutAttribute::Bottom}); }
  UIConstraintMaker& width() { return select({UILayoutAttribute::Width}); }
  UIConstraintMaker& height() { return select({UILayoutAttribute::Height}); }
  UIConstraintMaker& centerX() { return select({UILayoutAttribute::CenterX}); }
  UIConstraintMaker& centerY() { return select({UILayoutAttribute::CenterY}); }
  UIConstraintMaker& edges();
  UIConstraintMaker& size();
  UIConstraintMaker& center();

  // Each selected attribute equals the same attribute of `view`.
  UIConstraintMaker& equalTo(const Ref<UIView>& view);
  // Each selected attribute equals `attribute` of `view`.
  UIConstraintMaker& equalTo(const Ref<UIView>& view, UILayoutAttribute attribute);
  UIConstraintMaker& equalTo(CGFloat constant);
  // Width and height, for a size selection.
  UIConstraintMaker& equalTo(CGSize size);
  // Adds to every constraint the last equalTo made.
  UIConstraintMaker& offset(CGFloat constant);

  const UILayoutConstraintSet& constraints() const { return made_; }

 private:
  UIConstraintMaker& select(std::initializer_list<UILayoutAttribute> attributes);
  void define(UILayoutAttribute attribute, UILayoutConstraint constraint);

  std::vector<UILayoutAttribute> selection_;
  std::vector<UILayoutAttribute> lastDefined_;
  bool selectionClosed_ = false;
  UILayoutConstraintSet made_;
};
