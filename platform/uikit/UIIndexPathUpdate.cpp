#include "platform/uikit/UIIndexPathUpdate.h"

#include <algorithm>

std::vector<UIIndexPathUpdate::Position> UIIndexPathUpdate::positionsOf(const Ref<NSArray>& paths) {
  std::vector<Position> positions;
  if (paths == nullptr) return positions;
  for (const Ref<NSObject>& each : paths->objects()) {
    if (auto path = std::dynamic_pointer_cast<NSIndexPath>(each)) {
      positions.push_back(path->position());
    }
  }
  return positions;
}

void UIIndexPathUpdate::deleteRows(const std::vector<Position>& positions) {
  addSorted(deleted_, positions);
}

void UIIndexPathUpdate::insertRows(const std::vector<Position>& positions) {
  addSorted(inserted_, positions);
}

long UIIndexPathUpdate::deletedIn(long section) const {
  return std::ranges::count_if(deleted_, [section](Position p) { return p.section == section; });
}

long UIIndexPathUpdate::insertedIn(long section) const {
  return std::ranges::count_if(inserted_, [section](Position p) { return p.section == section; });
}

std::optional<UIIndexPathUpdate::Position> UIIndexPathUpdate::map(Position old) const {
  if (std::ranges::binary_search(deleted_, old)) return std::nullopt;
  const Position sectionStart{old.section, 0};
  const auto removedBefore = std::lower_bound(deleted_.begin(), deleted_.end(), old) -
                             std::lower_bound(deleted_.begin(), deleted_.end(), sectionStart);
  long row = old.row - static_cast<long>(removedBefore);
  // Insertions in ascending order: each one at or above the row pushes it down.
  for (auto it = std::lower_bound(inserted_.begin(), inserted_.end(), sectionStart);
       it != inserted_.end() && it->section == old.section && it->row <= row; ++it) {
    ++row;
  }
  return Position{old.section, row};
}

void UIIndexPathUpdate::addSorted(std::vector<Position>& list,
                                  const std::vector<Position>& positions) {
  list.insert(list.end(), positions.begin(), positions.end());
  std::ranges::sort(list);
  list.erase(std::unique(list.begin(), list.end()), list.end());
}
