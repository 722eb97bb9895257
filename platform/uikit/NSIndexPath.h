#pragma once

#include <compare>
#include <string>

#include "platform/objc/ClassBuilder.h"

// A (section, row) pair as table and collection views use it; `item` is the collection view's
// name for the row.
class NSIndexPath : public NSObject {
  OBJC_CLASS(NSIndexPath, NSObject);

  // The value a view keeps in its own tables; ordered by section, then row.
  struct Position {
    long section = 0;
    long row = 0;
    auto operator<=>(const Position&) const = default;
  };

  static Ref<NSIndexPath> indexPathForRow_inSection(long row, long section);
  static Ref<NSIndexPath> indexPathForItem_inSection(long item, long section);
  static Ref<NSIndexPath> withPosition(Position position);

  long section() const { return position_.section; }
  long row() const { return position_.row; }
  long item() const { return position_.row; }
  Position position() const { return position_; }
  // -1, 0 or 1 (NSOrderedAscending, NSOrderedSame, NSOrderedDescending); nil sorts first.
  long compare(Ref<NSIndexPath> other) const;
  bool isEqual(Ref<NSObject> other) const;
  std::string description() const override;

 private:
  Position position_;
};
