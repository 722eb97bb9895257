#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/uikit/NSIndexPath.h"

// Where each row of a table view lies along its height: sections one after another, each a
// header, its rows and a footer. Lookups by height are binary searches, so a table of any
// length finds its visible rows in logarithmic time.
class UITableRowGeometry {
 public:
  using Position = NSIndexPath::Position;

  struct Section {
    double header = 0;
    double footer = 0;
    std::vector<double> rowHeights;
  };

  void reset(const std::vector<Section>& sections);

  long numberOfSections() const { return static_cast<long>(sectionFirst_.size()) - 1; }
  long numberOfRows(long section) const;
  bool contains(Position position) const;
  double contentHeight() const { return height_; }
  // The top and height of a row; nothing for a row that does not exist.
  std::optional<std::pair<double, double>> rowSpan(Position position) const;
  // The row under a height, if any (headers and footers hold none).
  std::optional<Position> rowAt(double y) const;
  // The first and last rows that overlap [top, bottom), in order; nothing when none does.
  std::optional<std::pair<Position, Position>> rowsBetween(double top, double bottom) const;

 private:
  Position positionOf(std::size_t flat) const;
  std::size_t flatOf(Position position) const;

  std::vector<double> rowTop_;     // per row, flattened over sections
  std::vector<double> rowBottom_;  // per row, flattened over sections
  std::vector<std::size_t> sectionFirst_{
      0};  // flat index of each section's first row, then the total
  double height_ = 0;
};
