#pragma once

#include <functional>
#include <optional>
#include <set>

#include "platform/foundation/NSArray.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIIndexPathUpdate.h"

// The selection of a list view (table, collection): which rows or items are selected, how
// code and the user's taps change it, and where it goes after an update. The view shows each
// change on its visible cell through `show`. Main thread only.
class UIItemSelection {
 public:
  using Position = NSIndexPath::Position;

  // What the user's tap asks of the view's delegate.
  struct Hooks {
    // The row to select instead of the tapped one (itself when the delegate does not ask),
    // or nothing: the selection is refused.
    std::function<std::optional<Position>(Position)> willSelect;
    // Whether a row may be deselected; the one to deselect, or nothing.
    std::function<std::optional<Position>(Position)> willDeselect;
    std::function<void(Position)> didSelect;
    std::function<void(Position)> didDeselect;
  };

  explicit UIItemSelection(std::function<void(Position, bool)> show) : show_(std::move(show)) {}

  bool contains(Position position) const { return selected_.contains(position); }
  bool empty() const { return selected_.empty(); }
  const std::set<Position>& positions() const { return selected_; }
  // The index paths in order; nil when nothing is selected and `nilWhenEmpty`.
  Ref<NSArray> indexPaths(bool nilWhenEmpty) const;

  void mark(Position position, bool selected);
  void deselectAll();
  // Forgets everything without showing it (the cells are going away).
  void forget() { selected_.clear(); }
  // Selection in code: no delegate calls. Others are deselected unless `multiple`.
  void select(Position target, bool multiple);
  // The user's tap on an existing row: with `multiple`, a selected row is deselected;
  // otherwise the delegate is asked, the others are deselected and the row selected.
  void tap(Position tapped, bool multiple, const Hooks& hooks);
  // After an update: rows that went are dropped, the others follow their rows.
  void remap(const UIIndexPathUpdate& update);

 private:
  void userDeselect(Position position, const Hooks& hooks);

  std::set<Position> selected_;
  std::function<void(Position, bool)> show_;
};
