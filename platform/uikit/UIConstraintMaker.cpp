/*
 * Turns chained calls into at most one constraint per attribute. Selectors gather attributes in
 * selection_, an equalTo writes a constraint for them into made_ and notes them in lastDefined_,
 * and offset then adjusts just those. An equalTo therefore has to follow its selection, and an
 * offset its equalTo.
 */
#include "platform/uikit/UIConstraintMaker.h"

namespace {
// The enumerator's value is its slot in the constraint set, so the enum must stay numbered from 0
// and below kUILayoutAttributeCount.
size_t indexOf(UILayoutAttribute attribute) {
  return static_cast<size_t>(attribute);
}
bool isWidthOrHeight(UILayoutAttribute attribute) {
  return attribute == UILayoutAttribute::Width || attribute == UILayoutAttribute::Height;
}
}  // namespace

UIConstraintMaker& UIConstraintMaker::edges() {
  return select({UILayoutAttribute::Left, UILayoutAttribute::Right, UILayoutAttribute::Top,
                 UILayoutAttribute::Bottom});
}

UIConstraintMaker& UIConstraintMaker::size() {
  return select({UILayoutAttribute::Width, UILayoutAttribute::Height});
}

UIConstraintMaker& UIConstraintMaker::center() {
  return select({UILayoutAttribute::CenterX, UILayoutAttribute::CenterY});
}

// A selection made after an equalTo starts a new statement.
UIConstraintMaker& UIConstraintMaker::select(std::initializer_list<UILayoutAttribute> attributes) {
  // Until an equalTo closes the selection, selectors add up: left().top().equalTo(view) constrains
  // both attributes.
  if (selectionClosed_) {
    selection_.clear();
    selectionClosed_ = false;
  }
  selection_.insert(selection_.end(), attributes);
  return *this;
}

void UIConstraintMaker::define(UILayoutAttribute attribute, UILayoutConstraint constraint) {
  // A later statement about the same attribute replaces the earlier one, offset included.
  made_[indexOf(attribute)] = std::move(constraint);
  lastDefined_.push_back(attribute);
}

UIConstraintMaker& UIConstraintMaker::equalTo(const Ref<UIView>& view) {
  lastDefined_.clear();
  for (const UILayoutAttribute attribute : selection_) {
    define(attribute, {view, true, attribute, 0});
  }
  selectionClosed_ = true;
  return *this;
}

UIConstraintMaker& UIConstraintMaker::equalTo(const Ref<UIView>& view,
                                              UILayoutAttribute attribute) {
  lastDefined_.clear();
  for (const UILayoutAttribute selected : selection_) {
    // The slot is the selected attribute while the constraint stores the other view's: left()
    // against Right ties this view's left to that view's right.
    define(selected, {view, true, attribute, 0});
  }
  selectionClosed_ = true;
  return *this;
}

UIConstraintMaker& UIConstraintMaker::equalTo(CGFloat constant) {
  lastDefined_.clear();
  for (const UILayoutAttribute attribute : selection_) {
    define(attribute, {{}, false, attribute, constant});
  }
  selectionClosed_ = true;
  return *this;
}

UIConstraintMaker& UIConstraintMaker::equalTo(CGSize size) {
  lastDefined_.clear();
  for (const UILayoutAttribute attribute : selection_) {
    // A size has no value for a position attribute, so those are passed over and keep any
    // constraint they had.
    if (!isWidthOrHeight(attribute)) continue;
    define(
        attribute,
        {{}, false, attribute, attribute == UILayoutAttribute::Width ? size.width : size.height});
  }
  selectionClosed_ = true;
  return *this;
}

UIConstraintMaker& UIConstraintMaker::offset(CGFloat constant) {
  for (const UILayoutAttribute attribute : lastDefined_) {
    // Offsets accumulate: offset(5).offset(3) adds 8.
    if (auto& made = made_[indexOf(attribute)]) made->constant += constant;
  }
  return *this;
}
