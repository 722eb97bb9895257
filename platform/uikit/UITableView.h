#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSIndexSet.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UICellReuseQueue.h"
#include "platform/uikit/UIIndexPathUpdate.h"
#include "platform/uikit/UIItemSelection.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableRowGeometry.h"
#include "platform/uikit/UITableViewCell.h"

using UITableViewStyle = long;
inline constexpr UITableViewStyle UITableViewStylePlain = 0;
inline constexpr UITableViewStyle UITableViewStyleGrouped = 1;

using UITableViewScrollPosition = long;
inline constexpr UITableViewScrollPosition UITableViewScrollPositionNone = 0;
inline constexpr UITableViewScrollPosition UITableViewScrollPositionTop = 1;
inline constexpr UITableViewScrollPosition UITableViewScrollPositionMiddle = 2;
inline constexpr UITableViewScrollPosition UITableViewScrollPositionBottom = 3;

using UITableViewRowAnimation = long;
inline constexpr UITableViewRowAnimation UITableViewRowAnimationNone = 5;
inline constexpr UITableViewRowAnimation UITableViewRowAnimationAutomatic = 100;

// A row's height that the table works out itself: the table's rowHeight here.
inline constexpr double UITableViewAutomaticDimension = -1;

// A vertical list of rows in sections, fed by a data source (`UITableViewDataSource`, weak)
// and watched by the delegate (`UITableViewDelegate`, the scroll view's delegate). Only the
// cells of visible rows exist; a row that scrolls away gives its cell back to the reuse queue.
// A section's header and footer show the delegate's view for it, else the data source's title
// (tableView:titleForHeaderInSection:, tableView:titleForFooterInSection:); only visible ones
// exist. In the plain style a header stays at the top while its section scrolls under it.
// Main thread only.
class UITableView : public UIScrollView {
  OBJC_CLASS(UITableView, UIScrollView);

  Ref<UIView> initWithFrame(CGRect frame) override;
  virtual Ref<UITableView> initWithFrame_style(CGRect frame, UITableViewStyle style);

  UITableViewStyle style() const { return style_; }
  Ref<NSObject> dataSource() const { return dataSource_.lock(); }
  void setDataSource(const Ref<NSObject>& dataSource);
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  // Used where the delegate gives no height: a section with a title or a header view but no
  // height set here takes the style's titled height.
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows);
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool allows);

  // Cells.
  void registerClass_forCellReuseIdentifier(Class cls, std::string identifier);
  // A cell waiting for reuse (prepared), a new cell of the registered class, or nil.
  Ref<UITableViewCell> dequeueReusableCellWithIdentifier(std::string identifier);
  // The same, sized for the row; nil (never a failure) when nothing is registered.
  Ref<UITableViewCell> dequeueReusableCellWithIdentifier_forIndexPath(std::string identifier,
                                                                      Ref<NSIndexPath> path);
  Ref<UITableViewCell> cellForRowAtIndexPath(Ref<NSIndexPath> path);
  Ref<NSIndexPath> indexPathForCell(Ref<UITableViewCell> cell);
  Ref<NSArray> visibleCells();
  Ref<NSArray> indexPathsForVisibleRows();
  // Cells waiting in the reuse queue.
  std::size_t queuedCellCount() const { return queue_.count(); }

  // Data and geometry.
  // Asks the data source again for everything; visible cells go back to the queue and the
  // selection is cleared.
  void reloadData();
  long numberOfSections();
  long numberOfRowsInSection(long section);
  CGRect rectForRowAtIndexPath(Ref<NSIndexPath> path);
  Ref<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
  void scrollToRowAtIndexPath_atScrollPosition_animated(Ref<NSIndexPath> path,
                                                        UITableViewScrollPosition position,
                                                        bool animated);

  // Updates. The data source must already answer the new counts; a batch whose counts do not
  // add up is applied as a reloadData (with a diagnostic) rather than corrupting the table.
  void beginUpdates();
  void endUpdates();
  void insertRowsAtIndexPaths_withRowAnimation(Ref<NSArray> paths, UITableViewRowAnimation);
  void deleteRowsAtIndexPaths_withRowAnimation(Ref<NSArray> paths, UITableViewRowAnimation);
  void reloadRowsAtIndexPaths_withRowAnimation(Ref<NSArray> paths, UITableViewRowAnimation);
  // Sections: deletions by their number before the update, insertions after it; a reloaded
  // section is deleted and inserted again (its cells are asked for anew, its selection goes).
  void insertSections_withRowAnimation(Ref<NSIndexSet> sections, UITableViewRowAnimation);
  void deleteSections_withRowAnimation(Ref<NSIndexSet> sections, UITableViewRowAnimation);
  void reloadSections_withRowAnimation(Ref<NSIndexSet> sections, UITableViewRowAnimation);

  // The visible header or footer view of a section, or nil.
  Ref<UIView> headerViewForSection(long section);
  Ref<UIView> footerViewForSection(long section);
  CGRect rectForHeaderInSection(long section);
  CGRect rectForFooterInSection(long section);
  CGRect rectForSection(long section);

  // Selection in code: no delegate calls, as on the device.
  void selectRowAtIndexPath_animated_scrollPosition(Ref<NSIndexPath> path, bool animated,
                                                    UITableViewScrollPosition position);
  void deselectRowAtIndexPath_animated(Ref<NSIndexPath> path, bool animated);
  Ref<NSIndexPath> indexPathForSelectedRow();
  Ref<NSArray> indexPathsForSelectedRows();

  // The user's tap on a row: the delegate's will/did select and deselect calls around the
  // change, exactly as a touch would. Answers whether the row exists and selection is allowed.
  bool tapRowAtIndexPath(Ref<NSIndexPath> path);

 protected:
  // The layout pass loads the rows, so the content size is known before the first drag.
  void layoutSubviews() override { layoutRows(); }
  void contentOffsetDidChange() override { layoutRows(); }

 private:
  using Position = NSIndexPath::Position;

  Ref<UITableView> me();
  void installTapRecognizer();
  void loadIfNeeded();
  void measure();
  void layoutRows();
  void recycle(Position position, const Ref<UITableViewCell>& cell);
  void recycleAll();
  Ref<UITableViewCell> cellFromDataSource(Position position);
  CGRect rowRect(Position position) const;
  void applyUpdate(const UIIndexPathUpdate& update);
  UIItemSelection::Hooks selectionHooks();
  void showSelected(Position position, bool selected);
  double sectionEdgeHeight(const char* heightSelector, const char* viewSelector, long section,
                           const std::string& title, double fallback, double titled);
  void layoutSectionViews(CGRect visible);
  void placeSectionView(std::map<long, Ref<UIView>>& shown, long section, bool header, CGRect frame,
                        CGRect visible);
  Ref<UIView> makeSectionView(long section, bool header);
  void dropSectionViews();
  std::string titleOf(const Ref<NSObject>& source, const char* selector, long section);

  UITableViewStyle style_ = UITableViewStylePlain;
  WeakRef<NSObject> dataSource_;
  double rowHeight_ = 44;
  double sectionHeaderHeight_ = 0;
  double sectionFooterHeight_ = 0;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  UICellReuseQueue queue_;
  UITableRowGeometry geometry_;
  bool loaded_ = false;
  bool layingOut_ = false;
  double measuredWidth_ = 0;
  std::map<Position, Ref<UITableViewCell>> visible_;
  UIItemSelection selection_{[this](Position p, bool selected) { showSelected(p, selected); }};
  std::vector<std::string> headerTitles_;
  std::vector<std::string> footerTitles_;
  std::map<long, Ref<UIView>> headers_;
  std::map<long, Ref<UIView>> footers_;
  int updateDepth_ = 0;
  UIIndexPathUpdate pending_;
  Ref<UIGestureRecognizer> tap_;
};
