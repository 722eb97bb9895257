#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/uikit/NSIndexPath.h"

// Where each row of a table view lies along its height: sections one after another, each a
// header, its rows and a footer. A section of equal rows is kept as one height, so a long
// table of such rows costs no memory per row; lookups by height are arithmetic there and
// binary searches elsewhere.
class UITableRowGeometry {
 public:
  using Position = NSIndexPath::Position;

  struct Section {
    double header = 0;
    double footer = 0;
    long rows = 0;
    double rowHeight = 0;         // every row's height, unless `heights` is filled
    std::vector<double> heights;  // one per row, when the rows differ
  };

  void reset(std::vector<Section> sections);

  long numberOfSections() const { return static_cast<long>(sections_.size()); }
  long numberOfRows(long section) const;
  // Rows per section, in order.
  std::vector<long> rowCounts() const;
  bool contains(Position position) const;
  double contentHeight() const { return height_; }
  // The top and height of a row; nothing for a row that does not exist.
  std::optional<std::pair<double, double>> rowSpan(Position position) const;
  // The row under a height, if any (headers and footers hold none).
  std::optional<Position> rowAt(double y) const;
  // The top and height of a section's header, of its footer, and of the whole section.
  std::pair<double, double> headerSpan(long section) const;
  std::pair<double, double> footerSpan(long section) const;
  std::pair<double, double> sectionSpan(long section) const;
  // The first and last sections that overlap [top, bottom); nothing when none does.
  std::optional<std::pair<long, long>> sectionsBetween(double top, double bottom) const;
  // The first and last rows that overlap [top, bottom), in order; nothing when none does.
  std::optional<std::pair<Position, Position>> rowsBetween(double top, double bottom) const;

 private:
  struct Laid {
    Section section;     // `heights` turned into each row's bottom below rowsTop
    double rowsTop = 0;  // where the first row begins
  };

  long sectionAt(double y) const;
  double rowTop(const Laid& laid, long row) const;
  double rowBottom(const Laid& laid, long row) const;
  // Rows ending below `y`, and rows starting above it, counted from the section's start.
  long firstEndingAfter(const Laid& laid, double y) const;
  long countStartingBefore(const Laid& laid, double y) const;

  std::vector<Laid> sections_;
  std::vector<double> sectionTops_;
  double height_ = 0;
};
