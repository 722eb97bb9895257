/*
 * Arranges items into lines across the scroll axis and stacks lines and sections along it.
 * prepareLayout must run before the queries: it asks the view for counts and the delegate for
 * metrics and sizes, then stores flat frames, line extents and section starts. The rect and index
 * path queries read those three stores and build attributes on demand. The arithmetic is written
 * in "along" and "across" terms so that one path serves both scroll directions, and oriented turns
 * the result into x and y. An accepted property change invalidates the layout.
 */
#include "platform/uikit/UICollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIDelegateSend.h"

OBJC_IMPLEMENT(UICollectionViewFlowLayout) {
  using F = UICollectionViewFlowLayout;
  builder.method<&F::itemSize>("itemSize")
      .method<&F::setItemSize>("setItemSize:")
      .method<&F::minimumLineSpacing>("minimumLineSpacing")
      .method<&F::setMinimumLineSpacing>("setMinimumLineSpacing:")
      .method<&F::minimumInteritemSpacing>("minimumInteritemSpacing")
      .method<&F::setMinimumInteritemSpacing>("setMinimumInteritemSpacing:")
      .method<&F::sectionInset>("sectionInset")
      .method<&F::setSectionInset>("setSectionInset:")
      .method<&F::scrollDirection>("scrollDirection")
      .method<&F::setScrollDirection>("setScrollDirection:")
      .method<&F::headerReferenceSize>("headerReferenceSize")
      .method<&F::setHeaderReferenceSize>("setHeaderReferenceSize:")
      .method<&F::footerReferenceSize>("footerReferenceSize")
      .method<&F::setFooterReferenceSize>("setFooterReferenceSize:");
}

namespace {
// Zero passes; negatives, infinities and NaN do not. A NaN size would make the line-breaking
// comparison false each time, so a line would never end.
bool validLength(double value) {
  return std::isfinite(value) && value >= 0;
}

bool validSize(CGSize size) {
  return validLength(size.width) && validLength(size.height);
}

// Unlike lengths, insets may be negative; they only have to be finite.
bool validInsets(UIEdgeInsets insets) {
  return std::isfinite(insets.top) && std::isfinite(insets.left) && std::isfinite(insets.bottom) &&
         std::isfinite(insets.right);
}
}  // namespace

void UICollectionViewFlowLayout::setItemSize(CGSize size) {
  // A refused value leaves the old size in force and does not invalidate the layout; the other
  // setters work the same way.
  if (!validSize(size)) return;
  itemSize_ = size;
  invalidateLayout();
}

void UICollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
  if (!validLength(spacing)) return;
  lineSpacing_ = spacing;
  invalidateLayout();
}

void UICollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
  if (!validLength(spacing)) return;
  interitemSpacing_ = spacing;
  invalidateLayout();
}

void UICollectionViewFlowLayout::setSectionInset(UIEdgeInsets insets) {
  if (!validInsets(insets)) return;
  sectionInset_ = insets;
  invalidateLayout();
}

void UICollectionViewFlowLayout::setScrollDirection(UICollectionViewScrollDirection direction) {
  // The layout code treats whatever is not vertical as horizontal, so other values are stopped
  // here.
  if (direction != UICollectionViewScrollDirectionVertical &&
      direction != UICollectionViewScrollDirectionHorizontal) {
    return;
  }
  direction_ = direction;
  invalidateLayout();
}

void UICollectionViewFlowLayout::setHeaderReferenceSize(CGSize size) {
  if (!validSize(size)) return;
  headerSize_ = size;
  invalidateLayout();
}

void UICollectionViewFlowLayout::setFooterReferenceSize(CGSize size) {
  if (!validSize(size)) return;
  footerSize_ = size;
  invalidateLayout();
}

void UICollectionViewFlowLayout::prepareLayout() {
  frames_.clear();
  lines_.clear();
  // Holds the flat index at which each section begins, plus a closing total: sections of 3, 0 and
  // 2 items give {0, 3, 3, 5}. With no view it stays {0}, so each index path lookup answers nil.
  sectionFirst_.assign(1, 0);
  contentSize_ = CGSizeZero;
  Ref<UICollectionView> view = collectionView();
  if (view == nullptr) return;
  const bool vertical = direction_ == UICollectionViewScrollDirectionVertical;
  const UIEdgeInsets inset = view->contentInset();
  const CGSize visible = view->bounds().size;
  // Content insets reduce the room across the scroll axis. If they exceed the bounds, the width is
  // held at zero rather than going negative.
  const double across = std::max(0.0, vertical ? visible.width - inset.left - inset.right
                                               : visible.height - inset.top - inset.bottom);
  double along = 0;
  for (long section = 0; section < view->numberOfSections(); ++section) {
    along = layoutSection(view, section, along, across);
    sectionFirst_.push_back(frames_.size());
  }
  contentSize_ = vertical ? CGSize{across, along} : CGSize{along, across};
}

std::vector<Ref<UICollectionViewLayoutAttributes>>
UICollectionViewFlowLayout::layoutAttributesForElementsInRect(CGRect rect) const {
  const bool vertical = direction_ == UICollectionViewScrollDirectionVertical;
  const double low = vertical ? CGRectGetMinY(rect) : CGRectGetMinX(rect);
  const double high = vertical ? CGRectGetMaxY(rect) : CGRectGetMaxX(rect);
  std::vector<Ref<UICollectionViewLayoutAttributes>> found;
  // Binary search for the first line ending after `low`, which relies on lines_ being in ascending
  // order of end. With ends 50, 100 and 150 and a `low` of 100, it finds the third: a line that
  // merely touches the edge is left out.
  auto line = std::upper_bound(lines_.begin(), lines_.end(), low,
                               [](double value, const Line& each) { return value < each.end; });
  for (; line != lines_.end() && line->start < high; ++line) {
    for (std::size_t flat = line->first; flat < line->first + line->count; ++flat) {
      // A line overlapping the rect along the scroll axis can still hold items outside it across
      // that axis, or shorter than the line, so each frame is tested too.
      if (CGRectIntersectsRect(frames_[flat], rect)) found.push_back(attributesAt(flat));
    }
  }
  return found;
}

Ref<UICollectionViewLayoutAttributes>
UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(Ref<NSIndexPath> path) const {
  // sectionFirst_ has one entry more than there are sections, hence the + 1: with {0, 3, 3, 5},
  // section 2 is accepted and section 3 answers nil.
  if (path == nullptr || path->section() < 0 ||
      path->section() + 1 >= static_cast<long>(sectionFirst_.size())) {
    return nullptr;
  }
  const auto section = static_cast<std::size_t>(path->section());
  if (path->item() < 0 ||
      path->item() >= static_cast<long>(sectionFirst_[section + 1] - sectionFirst_[section])) {
    return nullptr;
  }
  return attributesAt(sectionFirst_[section] + static_cast<std::size_t>(path->item()));
}

UICollectionViewFlowLayout::SectionMetrics UICollectionViewFlowLayout::metricsFor(
    const Ref<UICollectionView>& view, long section) const {
  Ref<NSObject> delegate = view->delegate();
  // Inside a const method shared_from_this yields a const pointer, while the delegate call takes a
  // mutable layout. The layout must already be owned by a Ref.
  Ref<UICollectionViewLayout> self = std::static_pointer_cast<UICollectionViewLayout>(
      std::const_pointer_cast<NSObject>(shared_from_this()));
  // Starts from the layout's own properties; each delegate answer replaces its value only if there
  // is one and it is valid, so one bad answer does not discard the others.
  SectionMetrics metrics{sectionInset_, lineSpacing_, interitemSpacing_};
  auto inset = UIDelegateAsk<UIEdgeInsets>(
      delegate, "collectionView:layout:insetForSectionAtIndex:", view, self, section);
  if (inset && validInsets(*inset)) metrics.inset = *inset;
  auto line = UIDelegateAsk<double>(
      delegate, "collectionView:layout:minimumLineSpacingForSectionAtIndex:", view, self, section);
  if (line && validLength(*line)) metrics.lineSpacing = *line;
  auto item = UIDelegateAsk<double>(
      delegate, "collectionView:layout:minimumInteritemSpacingForSectionAtIndex:", view, self,
      section);
  if (item && validLength(*item)) metrics.interitemSpacing = *item;
  return metrics;
}

CGSize UICollectionViewFlowLayout::sizeFor(const Ref<UICollectionView>& view,
                                           NSIndexPath::Position position) const {
  Ref<UICollectionViewLayout> self = std::static_pointer_cast<UICollectionViewLayout>(
      std::const_pointer_cast<NSObject>(shared_from_this()));
  auto size =
      UIDelegateAsk<CGSize>(view->delegate(), "collectionView:layout:sizeForItemAtIndexPath:", view,
                            self, NSIndexPath::withPosition(position));
  return size && validSize(*size) ? *size : itemSize_;
}

// Lays out one section from `along` (the scroll axis) and answers where the next begins.
double UICollectionViewFlowLayout::layoutSection(const Ref<UICollectionView>& view, long section,
                                                 double along, double across) {
  const bool vertical = direction_ == UICollectionViewScrollDirectionVertical;
  const SectionMetrics metrics = metricsFor(view, section);
  const UIEdgeInsets& inset = metrics.inset;
  const double leading = vertical ? inset.left : inset.top;
  // Insets wider than the view leave zero room; the loop below still places one item on each line
  // and so keeps advancing.
  const double available =
      std::max(0.0, across - leading - (vertical ? inset.right : inset.bottom));
  // The header and leading inset are added even for a section with no items, as are the trailing
  // inset and footer at the end.
  along +=
      (vertical ? headerSize_.height : headerSize_.width) + (vertical ? inset.top : inset.left);
  const long items = view->numberOfItemsInSection(section);
  std::vector<CGSize> sizes;
  // Sizes are gathered before any line is built, because ending a line depends on the size of the
  // item after it. The delegate is therefore asked about each item in the section, visible or not.
  for (long item = 0; item < items; ++item) sizes.push_back(sizeFor(view, {section, item}));
  std::size_t first = 0;
  while (first < sizes.size()) {
    // As many items as fit across, and always at least one.
    double used = vertical ? sizes[first].width : sizes[first].height;
    double depth = vertical ? sizes[first].height : sizes[first].width;
    std::size_t end = first + 1;
    for (; end < sizes.size(); ++end) {
      const double next = vertical ? sizes[end].width : sizes[end].height;
      // With 300 available, items 90 wide and spacing 10, `used` goes 90, 190, 290; a fourth item
      // would need 390, so the line ends at three.
      if (used + metrics.interitemSpacing + next > available) break;
      used += metrics.interitemSpacing + next;
      depth = std::max(depth, vertical ? sizes[end].height : sizes[end].width);
    }
    const std::vector<CGSize> line(sizes.begin() + static_cast<long>(first),
                                   sizes.begin() + static_cast<long>(end));
    // The section's last line keeps the minimum spacing from the leading edge, as the device
    // does, so a grid's short last row lines up with the columns above it.
    const bool lastLine = end == sizes.size() && line.size() > 1;
    // Passing `used` as the room leaves no slack to share out, so the gaps stay at the minimum. A
    // line of one item gets the full room instead and is centred by placeLine. frames_.size() is
    // read before the line's frames are appended, which makes it the flat index of its first item.
    placeLine(line, frames_.size(), along, depth, lastLine ? used : available, leading,
              metrics.interitemSpacing);
    along += depth;
    first = end;
    // Line spacing goes between lines only, not after the section's last one.
    if (first < sizes.size()) along += metrics.lineSpacing;
  }
  return along + (vertical ? inset.bottom : inset.right) +
         (vertical ? footerSize_.height : footerSize_.width);
}

void UICollectionViewFlowLayout::placeLine(const std::vector<CGSize>& sizes, std::size_t first,
                                           double along, double lineDepth, double available,
                                           double leading, double spacing) {
  const bool vertical = direction_ == UICollectionViewScrollDirectionVertical;
  double total = 0;
  for (CGSize size : sizes) total += vertical ? size.width : size.height;
  double position = leading;
  if (sizes.size() == 1) {
    // Centres a lone item; one wider than the room starts at the leading edge and overhangs the
    // far side.
    position += std::max(0.0, (available - total) / 2);
  } else {
    // Spreads the slack evenly over the gaps: three items of 90 in 300 leave 30 for two gaps, so
    // 15 each instead of a minimum of 10. The max keeps rounding from shrinking a gap below the
    // minimum.
    spacing = std::max(spacing, (available - total) / static_cast<double>(sizes.size() - 1));
  }
  for (CGSize size : sizes) {
    const double width = vertical ? size.width : size.height;
    const double depth = vertical ? size.height : size.width;
    // Items shallower than the line are centred in its depth: a 40 deep item in a 60 deep line
    // starting at 100 begins at 110.
    frames_.push_back(oriented(along + (lineDepth - depth) / 2, position, depth, width));
    position += width + spacing;
  }
  lines_.push_back({along, along + lineDepth, first, sizes.size()});
}

Ref<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::attributesAt(
    std::size_t flat) const {
  // Finds the last section starting at or before `flat`, which steps over empty sections: with {0,
  // 3, 3, 5}, flat 3 is item 0 of section 2, not of the empty section 1. `flat` must be a valid
  // index into frames_.
  auto after = std::upper_bound(sectionFirst_.begin(), sectionFirst_.end(), flat);
  const auto section = static_cast<long>(after - sectionFirst_.begin()) - 1;
  const auto item = static_cast<long>(flat - sectionFirst_[static_cast<std::size_t>(section)]);
  auto attributes = UICollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(
      NSIndexPath::indexPathForItem_inSection(item, section));
  attributes->setFrame(frames_[flat]);
  return attributes;
}

CGRect UICollectionViewFlowLayout::oriented(double along, double across, double alongSize,
                                            double acrossSize) const {
  // Scrolling vertically, "along" is y and height; horizontally, it is x and width.
  if (direction_ == UICollectionViewScrollDirectionVertical) {
    return {{across, along}, {acrossSize, alongSize}};
  }
  return {{along, across}, {alongSize, acrossSize}};
}
