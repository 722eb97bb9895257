/*
 * Keeps the selected positions in one ordered set; changes that must appear on cells go through
 * mark, which updates the set and then calls show_. Selection in code uses select and deselectAll,
 * which consult no hooks. A tap goes through tap and userDeselect, which ask a will hook, mark the
 * row it names, then call the did hook. remap replaces the set without calling show_.
 */
#include "platform/uikit/UIItemSelection.h"

Ref<NSArray> UIItemSelection::indexPaths(bool nilWhenEmpty) const {
  if (nilWhenEmpty && selected_.empty()) return nullptr;
  std::vector<Ref<NSObject>> paths;
  for (Position each : selected_) paths.push_back(NSIndexPath::withPosition(each));
  return NSArray::arrayWithObjects(paths);
}

void UIItemSelection::mark(Position position, bool selected) {
  if (selected) {
    selected_.insert(position);
  } else {
    selected_.erase(position);
  }
  show_(position, selected);
}

void UIItemSelection::deselectAll() {
  // Walks a copy because mark erases from selected_, which would invalidate the iterator in use.
  for (Position each : std::set<Position>(selected_)) mark(each, false);
}

void UIItemSelection::select(Position target, bool multiple) {
  if (!multiple) {
    for (Position each : std::set<Position>(selected_)) {
      if (each != target) mark(each, false);
    }
  }
  mark(target, true);
}

void UIItemSelection::tap(Position tapped, bool multiple, const Hooks& hooks) {
  if (multiple && selected_.contains(tapped)) {
    userDeselect(tapped, hooks);
    return;
  }
  std::optional<Position> target = hooks.willSelect(tapped);
  if (!target) return;
  if (!multiple) {
    for (Position each : std::set<Position>(selected_)) {
      // A row whose deselection is refused stays selected beside the new one.
      if (each != *target) userDeselect(each, hooks);
    }
  }
  mark(*target, true);
  hooks.didSelect(*target);
}

void UIItemSelection::remap(const UIIndexPathUpdate& update) {
  // Collected apart so that shifted rows cannot collide: with 1 and 2 selected, 1 may become 2
  // while 2 becomes 3.
  std::set<Position> moved;
  for (Position each : selected_) {
    if (std::optional<Position> now = update.map(each)) moved.insert(*now);
  }
  selected_ = std::move(moved);
}

void UIItemSelection::userDeselect(Position position, const Hooks& hooks) {
  std::optional<Position> target = hooks.willDeselect(position);
  if (!target || !selected_.contains(*target)) return;
  mark(*target, false);
  hooks.didDeselect(*target);
}
