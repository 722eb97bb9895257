#pragma once

#include <optional>
#include <vector>

#include "platform/foundation/NSArray.h"
#include "platform/uikit/NSIndexPath.h"

// One batch of row (or item) deletions and insertions, applied as the device applies them:
// deletions name positions before the update, insertions positions after it. Maps what a view
// kept by position (its visible cells, its selection) to where it is now.
class UIIndexPathUpdate {
 public:
  using Position = NSIndexPath::Position;

  // The index paths of an array; anything that is not an index path is skipped.
  static std::vector<Position> positionsOf(const Ref<NSArray>& paths);

  void deleteRows(const std::vector<Position>& positions);
  void insertRows(const std::vector<Position>& positions);
  bool empty() const { return deleted_.empty() && inserted_.empty(); }
  // Rows removed and added in `section`.
  long deletedIn(long section) const;
  long insertedIn(long section) const;
  const std::vector<Position>& deleted() const { return deleted_; }
  const std::vector<Position>& inserted() const { return inserted_; }

  // Where the row at `old` is after the update; nothing for a deleted row.
  std::optional<Position> map(Position old) const;

 private:
  static void addSorted(std::vector<Position>& list, const std::vector<Position>& positions);

  std::vector<Position> deleted_;   // sorted, distinct
  std::vector<Position> inserted_;  // sorted, distinct
};
