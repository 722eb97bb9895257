/*
 * Gathers a batch of edits and works out where old sections and rows end up. The edits go into
 * sorted, duplicate-free lists, which the binary searches and the counting by iterator distance
 * depend on. Mapping takes deletions off first, in old numbering, then steps past insertions in
 * new numbering; rows are mapped after their section. fits applies the same section mapping to
 * check the batch against real row counts.
 */
#include "platform/uikit/UIIndexPathUpdate.h"

#include <algorithm>
#include <utility>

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

void UIIndexPathUpdate::reloadRows(const std::vector<Position>& positions) {
  // Kept out of deleted_ because a reload moves no row and changes no count; only remapCells reads
  // this list, to recycle the old cell.
  addSorted(reloaded_, positions);
}

void UIIndexPathUpdate::deleteSections(const std::vector<long>& sections) {
  addSorted(deletedSections_, sections);
}

void UIIndexPathUpdate::insertSections(const std::vector<long>& sections) {
  addSorted(insertedSections_, sections);
}

long UIIndexPathUpdate::deletedIn(long section) const {
  return std::ranges::count_if(deleted_, [section](Position p) { return p.section == section; });
}

long UIIndexPathUpdate::insertedIn(long section) const {
  return std::ranges::count_if(inserted_, [section](Position p) { return p.section == section; });
}

std::optional<long> UIIndexPathUpdate::mapSection(long section) const {
  if (std::ranges::binary_search(deletedSections_, section)) return std::nullopt;
  // Subtracts the deleted sections below this one. With 1 deleted and 0 and 3 inserted, old
  // section 3 becomes 2, then 3 after the first insertion, then 4, because the second is compared
  // with the already shifted value.
  long now = section - static_cast<long>(std::ranges::lower_bound(deletedSections_, section) -
                                         deletedSections_.begin());
  // Insertions in ascending order: each one at or above the section pushes it down.
  for (long inserted : insertedSections_) {
    if (inserted <= now) ++now;
  }
  return now;
}

std::optional<UIIndexPathUpdate::Position> UIIndexPathUpdate::map(Position old) const {
  const std::optional<long> section = mapSection(old.section);
  if (!section || std::ranges::binary_search(deleted_, old)) return std::nullopt;
  const Position oldStart{old.section, 0};
  // The distance between the two bounds counts deleted rows of this section above `old`. With rows
  // 1 and 3 deleted, old row 4 becomes 2; inserting rows 0 and 3 then moves it to 3 and on to 4.
  const auto removedBefore = std::lower_bound(deleted_.begin(), deleted_.end(), old) -
                             std::lower_bound(deleted_.begin(), deleted_.end(), oldStart);
  long row = old.row - static_cast<long>(removedBefore);
  // Insertions in ascending order: each one at or above the row pushes it down.
  const Position newStart{*section, 0};
  // Searches from the section's new number, since insertions are named by positions after the
  // update.
  for (auto it = std::lower_bound(inserted_.begin(), inserted_.end(), newStart);
       it != inserted_.end() && it->section == *section && it->row <= row; ++it) {
    ++row;
  }
  return Position{*section, row};
}

bool UIIndexPathUpdate::fits(const std::vector<long>& before,
                             const std::vector<long>& after) const {
  const auto oldCount = static_cast<long>(before.size());
  const auto newCount = static_cast<long>(after.size());
  const auto sectionsAfter = oldCount - static_cast<long>(deletedSections_.size()) +
                             static_cast<long>(insertedSections_.size());
  const auto within = [](long count) { return [count](long s) { return s >= 0 && s < count; }; };
  // This has to return before the loop below: once the counts and ranges agree, each surviving
  // section maps to a valid index of `after`.
  if (sectionsAfter != newCount || !std::ranges::all_of(deletedSections_, within(oldCount)) ||
      !std::ranges::all_of(insertedSections_, within(newCount))) {
    return false;
  }
  for (long section = 0; section < oldCount; ++section) {
    const std::optional<long> now = mapSection(section);
    // Deletions are counted under the old section number and insertions under the new one: 5 rows
    // with 2 deleted and 1 inserted must leave 4. A deleted section has no new count to compare.
    if (now && after[static_cast<std::size_t>(*now)] != before[static_cast<std::size_t>(section)] -
                                                            deletedIn(section) + insertedIn(*now)) {
      return false;
    }
  }
  const auto exists = [](const std::vector<long>& counts) {
    return [&counts](Position p) {
      return p.section >= 0 && p.section < static_cast<long>(counts.size()) && p.row >= 0 &&
             p.row < counts[static_cast<std::size_t>(p.section)];
    };
  };
  return std::ranges::all_of(deleted_, exists(before)) &&
         std::ranges::all_of(inserted_, exists(after));
}

// Repeated calls add to the same batch. Sorting comes before unique, which drops only adjacent
// equals: {2, 5} plus {5, 1} gives {1, 2, 5}. A duplicate left in would shift rows twice.
template <class T>
void UIIndexPathUpdate::addSorted(std::vector<T>& list, const std::vector<T>& values) {
  list.insert(list.end(), values.begin(), values.end());
  std::ranges::sort(list);
  list.erase(std::unique(list.begin(), list.end()), list.end());
}
