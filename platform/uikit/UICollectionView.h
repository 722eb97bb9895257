#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/NSArray.h"
#include "platform/uikit/UICellReuseQueue.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewLayout.h"
#include "platform/uikit/UIIndexPathUpdate.h"
#include "platform/uikit/UIItemSelection.h"
#include "platform/uikit/UIScrollView.h"

using UICollectionViewScrollPosition = unsigned long;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionNone = 0;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionTop = 1 << 0;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionCenteredVertically =
    1 << 1;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionBottom = 1 << 2;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionLeft = 1 << 3;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionCenteredHorizontally =
    1 << 4;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionRight = 1 << 5;

// Items in sections placed by a layout object, fed by a data source
// (`UICollectionViewDataSource`, weak) and watched by the delegate (`UICollectionViewDelegate`,
// the scroll view's delegate). Only the cells of visible items exist; an item that scrolls
// away gives its cell back to the reuse queue. Main thread only.
class UICollectionView : public UIScrollView {
  OBJC_CLASS(UICollectionView, UIScrollView);

  virtual Ref<UICollectionView> initWithFrame_collectionViewLayout(
      CGRect frame, Ref<UICollectionViewLayout> layout);

  Ref<UICollectionViewLayout> collectionViewLayout() const { return layout_; }
  // A nil layout is refused.
  void setCollectionViewLayout(Ref<UICollectionViewLayout> layout);
  Ref<NSObject> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const Ref<NSObject>& dataSource);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows);
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }

  // Cells.
  void registerClass_forCellWithReuseIdentifier(Class cls, std::string identifier);
  // A cell waiting for reuse (prepared), or a new one of the registered class, sized for the
  // item; nil (never a failure) when nothing is registered under the identifier.
  Ref<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier_forIndexPath(
      std::string identifier, Ref<NSIndexPath> path);
  Ref<UICollectionViewCell> cellForItemAtIndexPath(Ref<NSIndexPath> path);
  Ref<NSIndexPath> indexPathForCell(Ref<UICollectionViewCell> cell);
  Ref<NSIndexPath> indexPathForItemAtPoint(CGPoint point);
  Ref<NSArray> visibleCells();
  Ref<NSArray> indexPathsForVisibleItems();
  std::size_t queuedCellCount() const { return queue_.count(); }

  // Data.
  void reloadData();
  long numberOfSections();
  long numberOfItemsInSection(long section);
  Ref<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(Ref<NSIndexPath> path);
  void scrollToItemAtIndexPath_atScrollPosition_animated(Ref<NSIndexPath> path,
                                                         UICollectionViewScrollPosition position,
                                                         bool animated);

  // Updates, as a table view's: the data source already answers the new counts; a batch that
  // does not add up is applied as a reloadData. `completion` runs on the main queue.
  void performBatchUpdates_completion(const std::function<void()>& updates,
                                      std::function<void(bool)> completion);
  void insertItemsAtIndexPaths(Ref<NSArray> paths);
  void deleteItemsAtIndexPaths(Ref<NSArray> paths);
  void reloadItemsAtIndexPaths(Ref<NSArray> paths);

  // Selection in code: no delegate calls.
  void selectItemAtIndexPath_animated_scrollPosition(Ref<NSIndexPath> path, bool animated,
                                                     UICollectionViewScrollPosition position);
  void deselectItemAtIndexPath_animated(Ref<NSIndexPath> path, bool animated);
  Ref<NSArray> indexPathsForSelectedItems();
  // The user's tap on an item: should/did select and deselect delegate calls, as a touch.
  bool tapItemAtIndexPath(Ref<NSIndexPath> path);

 protected:
  // The layout pass loads the items, so the content size is known before the first drag.
  void layoutSubviews() override { layoutItems(); }
  void contentOffsetDidChange() override { layoutItems(); }

 private:
  using Position = NSIndexPath::Position;

  Ref<UICollectionView> me();
  void installTapRecognizer();
  void loadIfNeeded();
  void count();
  void layoutItems();
  void recycle(Position position, const Ref<UICollectionViewCell>& cell);
  void recycleAll();
  Ref<UICollectionViewCell> cellFromDataSource(Position position);
  bool contains(Position position) const;
  void applyUpdate(const UIIndexPathUpdate& update);
  UIItemSelection::Hooks selectionHooks();
  void showSelected(Position position, bool selected);

  Ref<UICollectionViewLayout> layout_;
  WeakRef<NSObject> dataSource_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  UICellReuseQueue queue_;
  bool loaded_ = false;
  bool layingOut_ = false;
  CGSize laidOutSize_{};
  std::vector<long> counts_;
  std::map<Position, Ref<UICollectionViewCell>> visible_;
  UIItemSelection selection_{[this](Position p, bool selected) { showSelected(p, selected); }};
  int updateDepth_ = 0;
  UIIndexPathUpdate pending_;
  Ref<UIGestureRecognizer> tap_;
};
