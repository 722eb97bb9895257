/*
 * Lays sections out along one vertical axis and answers which rows and sections lie at a height or
 * in a band. The summing is done once, in reset, which turns row heights into running bottoms and
 * records where each section starts. Lookups then find the section first and the row inside it, in
 * heights relative to the section's first row. Nothing is adjusted in place, so a change of
 * heights or counts needs another reset.
 */
#include "platform/uikit/UITableRowGeometry.h"

#include <algorithm>
#include <cmath>

void UITableRowGeometry::reset(std::vector<Section> sections) {
  sections_.clear();
  sectionTops_.clear();
  double y = 0;
  for (Section& section : sections) {
    sectionTops_.push_back(y);
    const double rowsTop = y + section.header;
    Laid laid{std::move(section), rowsTop};
    std::vector<double>& bottoms = laid.section.heights;
    // Missing heights become rows of 0 and extra ones are dropped, so the lookups can index by any
    // row of the section; an empty list stays empty and means equal rows.
    if (!bottoms.empty()) bottoms.resize(static_cast<std::size_t>(laid.section.rows), 0);
    double below = 0;
    // Each height is replaced by the running sum: 10, 20, 30 becomes 10, 30, 60. The binary
    // searches need this order to be ascending, so no height may be negative.
    for (double& height : bottoms) height = below += height;
    const double rowsHeight =
        bottoms.empty() ? laid.section.rowHeight * static_cast<double>(laid.section.rows) : below;
    y = laid.rowsTop + rowsHeight + laid.section.footer;
    sections_.push_back(std::move(laid));
  }
  height_ = y;
}

long UITableRowGeometry::numberOfRows(long section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return sections_[static_cast<std::size_t>(section)].section.rows;
}

std::vector<long> UITableRowGeometry::rowCounts() const {
  std::vector<long> counts;
  for (const Laid& laid : sections_) counts.push_back(laid.section.rows);
  return counts;
}

std::pair<double, double> UITableRowGeometry::headerSpan(long section) const {
  if (section < 0 || section >= numberOfSections()) return {0, 0};
  const auto index = static_cast<std::size_t>(section);
  return {sectionTops_[index], sections_[index].section.header};
}

std::pair<double, double> UITableRowGeometry::footerSpan(long section) const {
  if (section < 0 || section >= numberOfSections()) return {0, 0};
  const double footer = sections_[static_cast<std::size_t>(section)].section.footer;
  // Measured back from the section's end, so the total height of the rows need not be kept.
  const auto [top, height] = sectionSpan(section);
  return {top + height - footer, footer};
}

std::pair<double, double> UITableRowGeometry::sectionSpan(long section) const {
  if (section < 0 || section >= numberOfSections()) return {0, 0};
  const auto index = static_cast<std::size_t>(section);
  // A section ends where the next one begins, and the last one at the content height.
  const double bottom = index + 1 < sectionTops_.size() ? sectionTops_[index + 1] : height_;
  return {sectionTops_[index], bottom - sectionTops_[index]};
}

std::optional<std::pair<long, long>> UITableRowGeometry::sectionsBetween(double top,
                                                                         double bottom) const {
  // The negated comparisons refuse NaN as well. Testing `bottom` against 0 keeps the last section
  // from coming out as -1.
  if (sections_.empty() || !(bottom > top) || !(bottom > 0) || !(top < height_)) {
    return std::nullopt;
  }
  // The last section starting before `bottom`, which is past the first one's top.
  auto last = std::lower_bound(sectionTops_.begin(), sectionTops_.end(), bottom);
  // With tops 0, 100, 200 and the band 100 to 200, first and last are both section 1, as the band
  // does not include its end.
  return std::pair{std::max(0L, sectionAt(top)),
                   static_cast<long>(last - sectionTops_.begin()) - 1};
}

bool UITableRowGeometry::contains(Position position) const {
  return position.row >= 0 && position.row < numberOfRows(position.section);
}

std::optional<std::pair<double, double>> UITableRowGeometry::rowSpan(Position position) const {
  if (!contains(position)) return std::nullopt;
  const Laid& laid = sections_[static_cast<std::size_t>(position.section)];
  const double top = rowTop(laid, position.row);
  return std::pair{laid.rowsTop + top, rowBottom(laid, position.row) - top};
}

std::optional<UITableRowGeometry::Position> UITableRowGeometry::rowAt(double y) const {
  const long section = sectionAt(y);
  if (section < 0) return std::nullopt;
  const Laid& laid = sections_[static_cast<std::size_t>(section)];
  const double local = y - laid.rowsTop;
  const long row = firstEndingAfter(laid, local);
  // A height in the header gives a negative `local`; one in the footer gives a row equal to the
  // count.
  if (local < 0 || row >= laid.section.rows || rowTop(laid, row) > local) return std::nullopt;
  return Position{section, row};
}

std::optional<std::pair<UITableRowGeometry::Position, UITableRowGeometry::Position>>
UITableRowGeometry::rowsBetween(double top, double bottom) const {
  if (sections_.empty() || !(bottom > top)) return std::nullopt;
  // The first row ending below `top`: in top's section or the next one with rows.
  std::optional<Position> first;
  for (long s = std::max(0L, sectionAt(top)); s < numberOfSections() && !first; ++s) {
    const Laid& laid = sections_[static_cast<std::size_t>(s)];
    const long row = firstEndingAfter(laid, top - laid.rowsTop);
    if (row < laid.section.rows) first = Position{s, row};
  }
  // The last row starting above `bottom`: in bottom's section or an earlier one with rows.
  std::optional<Position> last;
  for (long s = sectionAt(bottom); s >= 0 && !last; --s) {
    const Laid& laid = sections_[static_cast<std::size_t>(s)];
    const long count = countStartingBefore(laid, bottom - laid.rowsTop);
    if (count > 0) last = Position{s, count - 1};
  }
  // A band wholly inside the header of section 1 finds row 0 of section 1 going down and the last
  // row of section 0 going up; such a reversed pair means that no row overlaps.
  if (!first || !last || *last < *first) return std::nullopt;
  return std::pair{*first, *last};
}

// The last section starting at or above `y`, or -1 above the first.
long UITableRowGeometry::sectionAt(double y) const {
  auto after = std::upper_bound(sectionTops_.begin(), sectionTops_.end(), y);
  return static_cast<long>(after - sectionTops_.begin()) - 1;
}

double UITableRowGeometry::rowTop(const Laid& laid, long row) const {
  if (laid.section.heights.empty()) return laid.section.rowHeight * static_cast<double>(row);
  return row == 0 ? 0 : laid.section.heights[static_cast<std::size_t>(row - 1)];
}

double UITableRowGeometry::rowBottom(const Laid& laid, long row) const {
  if (laid.section.heights.empty()) return laid.section.rowHeight * static_cast<double>(row + 1);
  return laid.section.heights[static_cast<std::size_t>(row)];
}

// The index of the first row whose bottom is past `y`, or the row count when there is none. With
// rows of 44, a `y` of 44 gives 1, since row 0 ends exactly there.
long UITableRowGeometry::firstEndingAfter(const Laid& laid, double y) const {
  const Section& section = laid.section;
  if (section.heights.empty()) {
    if (!(section.rowHeight > 0)) return section.rows;  // rows of no height end nowhere
    return std::clamp(static_cast<long>(std::floor(y / section.rowHeight)), 0L, section.rows);
  }
  return static_cast<long>(std::upper_bound(section.heights.begin(), section.heights.end(), y) -
                           section.heights.begin());
}

// With rows of 44, a `y` of 88 gives 2, as row 2 starts at 88 and not before it; with bottoms 10,
// 30, 60, a `y` of 30 also gives 2. The last bottom is left out of the search because no row
// starts there.
long UITableRowGeometry::countStartingBefore(const Laid& laid, double y) const {
  const Section& section = laid.section;
  if (!(y > 0) || section.rows == 0) return 0;
  if (section.heights.empty()) {
    if (!(section.rowHeight > 0)) return 0;
    return std::clamp(static_cast<long>(std::ceil(y / section.rowHeight)), 0L, section.rows);
  }
  // Row r starts at the bottom of row r - 1: one for row 0, then each bottom above y.
  const auto tops = std::lower_bound(section.heights.begin(), section.heights.end() - 1, y);
  return 1 + static_cast<long>(tops - section.heights.begin());
}
