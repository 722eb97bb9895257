/*
 * Wraps a Position in an object for callers that need one. Both named constructors go through
 * withPosition, and comparison, equality and description all read that one value.
 */
#include "platform/uikit/NSIndexPath.h"

OBJC_IMPLEMENT(NSIndexPath) {
  builder.classMethod<&NSIndexPath::indexPathForRow_inSection>("indexPathForRow:inSection:")
      .classMethod<&NSIndexPath::indexPathForItem_inSection>("indexPathForItem:inSection:")
      .method<&NSIndexPath::section>("section")
      .method<&NSIndexPath::row>("row")
      .method<&NSIndexPath::item>("item")
      .method<&NSIndexPath::compare>("compare:")
      .method<&NSIndexPath::isEqual>("isEqual:");
}

Ref<NSIndexPath> NSIndexPath::withPosition(Position position) {
  auto path = objc_new<NSIndexPath>();
  path->position_ = position;
  return path;
}

Ref<NSIndexPath> NSIndexPath::indexPathForRow_inSection(long row, long section) {
  // The order turns round here: Position takes the section first, the selector the row.
  return withPosition({section, row});
}

Ref<NSIndexPath> NSIndexPath::indexPathForItem_inSection(long item, long section) {
  return withPosition({section, item});
}

long NSIndexPath::compare(Ref<NSIndexPath> other) const {
  if (other == nullptr) return 1;
  // The section decides first, so section 0, row 9 comes before section 1, row 0.
  const auto order = position_ <=> other->position_;
  if (order < 0) return -1;
  return order > 0 ? 1 : 0;
}

bool NSIndexPath::isEqual(Ref<NSObject> other) const {
  // Null and objects of other classes both cast to null, and so are unequal.
  auto path = std::dynamic_pointer_cast<NSIndexPath>(other);
  return path != nullptr && path->position_ == position_;
}

std::string NSIndexPath::description() const {
  return "{" + std::to_string(position_.section) + ", " + std::to_string(position_.row) + "}";
}
