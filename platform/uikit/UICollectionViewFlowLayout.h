#pragma once

#include "platform/uikit/UICollectionViewLayout.h"
#include "platform/uikit/UIKitTypes.h"

using UICollectionViewScrollDirection = long;
inline constexpr UICollectionViewScrollDirection UICollectionViewScrollDirectionVertical = 0;
inline constexpr UICollectionViewScrollDirection UICollectionViewScrollDirectionHorizontal = 1;

// Items in lines: across the collection view (left to right for vertical scrolling, top to
// bottom for horizontal), a new line when the next item no longer fits. A line of several
// items is spread to fill the available space, except the section's last line, which keeps the
// minimum spacing from the leading edge; a line of one item is centred. Sections follow
// one another along the scroll direction, each framed by its insets and headers. Sizes and
// spacings come from the collection view's delegate (`UICollectionViewDelegateFlowLayout`)
// when it answers, else from these properties.
class UICollectionViewFlowLayout : public UICollectionViewLayout {
  OBJC_CLASS(UICollectionViewFlowLayout, UICollectionViewLayout);

  CGSize itemSize() const { return itemSize_; }
  void setItemSize(CGSize size);
  double minimumLineSpacing() const { return lineSpacing_; }
  void setMinimumLineSpacing(double spacing);
  double minimumInteritemSpacing() const { return interitemSpacing_; }
  void setMinimumInteritemSpacing(double spacing);
  UIEdgeInsets sectionInset() const { return sectionInset_; }
  void setSectionInset(UIEdgeInsets insets);
  UICollectionViewScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(UICollectionViewScrollDirection direction);
  CGSize headerReferenceSize() const { return headerSize_; }
  void setHeaderReferenceSize(CGSize size);
  CGSize footerReferenceSize() const { return footerSize_; }
  void setFooterReferenceSize(CGSize size);

  void prepareLayout() override;
  CGSize collectionViewContentSize() const override { return contentSize_; }
  std::vector<Ref<UICollectionViewLayoutAttributes>> layoutAttributesForElementsInRect(
      CGRect rect) const override;
  Ref<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      Ref<NSIndexPath> path) const override;

 private:
  // One line of items, along the scroll direction from `start` to `end`.
  struct Line {
    double start = 0;
    double end = 0;
    std::size_t first = 0;  // flat index of its first item
    std::size_t count = 0;
  };
  struct SectionMetrics {
    UIEdgeInsets inset;
    double lineSpacing = 0;
    double interitemSpacing = 0;
  };

  SectionMetrics metricsFor(const Ref<UICollectionView>& view, long section) const;
  CGSize sizeFor(const Ref<UICollectionView>& view, NSIndexPath::Position position) const;
  double layoutSection(const Ref<UICollectionView>& view, long section, double along,
                       double across);
  void placeLine(const std::vector<CGSize>& sizes, std::size_t first, double along,
                 double lineDepth, double available, double leading, double spacing);
  Ref<UICollectionViewLayoutAttributes> attributesAt(std::size_t flat) const;
  CGRect oriented(double along, double across, double alongSize, double acrossSize) const;

  CGSize itemSize_{50, 50};
  double lineSpacing_ = 10;
  double interitemSpacing_ = 10;
  UIEdgeInsets sectionInset_{};
  UICollectionViewScrollDirection direction_ = UICollectionViewScrollDirectionVertical;
  CGSize headerSize_{};
  CGSize footerSize_{};

  CGSize contentSize_{};
  std::vector<CGRect> frames_;  // per item, flattened over sections
  std::vector<std::size_t>
      sectionFirst_;  // flat index of each section's first item, then the total
  std::vector<Line> lines_;
};
