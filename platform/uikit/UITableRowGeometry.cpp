#include "platform/uikit/UITableRowGeometry.h"

#include <algorithm>

void UITableRowGeometry::reset(const std::vector<Section>& sections) {
  rowTop_.clear();
  rowBottom_.clear();
  sectionFirst_.assign(1, 0);
  double y = 0;
  for (const Section& section : sections) {
    y += section.header;
    for (double height : section.rowHeights) {
      rowTop_.push_back(y);
      y += height;
      rowBottom_.push_back(y);
    }
    y += section.footer;
    sectionFirst_.push_back(rowTop_.size());
  }
  rowTop_.shrink_to_fit();
  rowBottom_.shrink_to_fit();
  height_ = y;
}

long UITableRowGeometry::numberOfRows(long section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<long>(sectionFirst_[section + 1] - sectionFirst_[section]);
}

bool UITableRowGeometry::contains(Position position) const {
  return position.row >= 0 && position.row < numberOfRows(position.section);
}

std::optional<std::pair<double, double>> UITableRowGeometry::rowSpan(Position position) const {
  if (!contains(position)) return std::nullopt;
  const std::size_t flat = flatOf(position);
  return std::pair{rowTop_[flat], rowBottom_[flat] - rowTop_[flat]};
}

std::optional<UITableRowGeometry::Position> UITableRowGeometry::rowAt(double y) const {
  auto found = std::upper_bound(rowBottom_.begin(), rowBottom_.end(), y);
  if (found == rowBottom_.end()) return std::nullopt;
  const auto flat = static_cast<std::size_t>(found - rowBottom_.begin());
  if (rowTop_[flat] > y) return std::nullopt;
  return positionOf(flat);
}

std::optional<std::pair<UITableRowGeometry::Position, UITableRowGeometry::Position>>
UITableRowGeometry::rowsBetween(double top, double bottom) const {
  // The first row ending below `top`, and the last row starting above `bottom`; zero-height
  // rows at the edges do not count.
  auto first = std::upper_bound(rowBottom_.begin(), rowBottom_.end(), top);
  auto end = std::lower_bound(rowTop_.begin(), rowTop_.end(), bottom);
  const auto from = static_cast<std::size_t>(first - rowBottom_.begin());
  const auto to = static_cast<std::size_t>(end - rowTop_.begin());
  if (from >= to) return std::nullopt;
  return std::pair{positionOf(from), positionOf(to - 1)};
}

UITableRowGeometry::Position UITableRowGeometry::positionOf(std::size_t flat) const {
  auto after = std::upper_bound(sectionFirst_.begin(), sectionFirst_.end(), flat);
  const auto section = static_cast<long>(after - sectionFirst_.begin()) - 1;
  return {section, static_cast<long>(flat - sectionFirst_[section])};
}

std::size_t UITableRowGeometry::flatOf(Position position) const {
  return sectionFirst_[position.section] + static_cast<std::size_t>(position.row);
}
