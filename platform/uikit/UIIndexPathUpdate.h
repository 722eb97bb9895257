#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/NSArray.h"
#include "platform/uikit/NSIndexPath.h"

// One batch of section and row (or item) deletions and insertions, applied as the device
// applies them: deletions name sections and positions before the update, insertions after it
// (a reloaded section is deleted and inserted again). Maps what a view kept by position (its
// visible cells, its selection) to where it is now.
class UIIndexPathUpdate {
 public:
  using Position = NSIndexPath::Position;

  // The index paths of an array; anything that is not an index path is skipped.
  static std::vector<Position> positionsOf(const Ref<NSArray>& paths);

  void deleteRows(const std::vector<Position>& positions);
  void insertRows(const std::vector<Position>& positions);
  // Rows whose cells are asked for anew (positions before the update).
  void reloadRows(const std::vector<Position>& positions);
  void deleteSections(const std::vector<long>& sections);
  void insertSections(const std::vector<long>& sections);
  bool empty() const {
    return deleted_.empty() && inserted_.empty() && reloaded_.empty() && deletedSections_.empty() &&
           insertedSections_.empty();
  }
  // Rows removed from old `section` and added to new `section`.
  long deletedIn(long section) const;
  long insertedIn(long section) const;
  const std::vector<long>& deletedSections() const { return deletedSections_; }
  const std::vector<long>& insertedSections() const { return insertedSections_; }
  // Where old `section` is after the update; nothing for a deleted one.
  std::optional<long> mapSection(long section) const;
  const std::vector<Position>& deleted() const { return deleted_; }
  const std::vector<Position>& inserted() const { return inserted_; }

  // Where the row at `old` is after the update; nothing for a deleted row.
  std::optional<Position> map(Position old) const;
  // Whether the update explains the rows per section going from `before` to `after`, naming
  // only sections and rows that exist on its side.
  bool fits(const std::vector<long>& before, const std::vector<long>& after) const;

  // Moves a view's visible cells to their rows' new positions; the cells of rows that went or
  // were reloaded are handed to `recycle`.
  template <class Cell>
  void remapCells(std::map<Position, Ref<Cell>>& visible,
                  const std::function<void(Position, const Ref<Cell>&)>& recycle) const {
    std::map<Position, Ref<Cell>> moved;
    for (auto& [position, cell] : std::exchange(visible, {})) {
      std::optional<Position> now = map(position);
      if (now && !std::ranges::binary_search(reloaded_, position)) {
        moved[*now] = cell;
      } else {
        recycle(position, cell);
      }
    }
    visible = std::move(moved);
  }

 private:
  template <class T>
  static void addSorted(std::vector<T>& list, const std::vector<T>& values);

  std::vector<Position> deleted_;       // sorted, distinct
  std::vector<Position> inserted_;      // sorted, distinct
  std::vector<Position> reloaded_;      // sorted, distinct
  std::vector<long> deletedSections_;   // sorted, distinct
  std::vector<long> insertedSections_;  // sorted, distinct
};
