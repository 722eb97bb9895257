/*
 * Shows the rows of a data source as cells, holding only those in the visible rect. A change of
 * source, heights or data clears loaded_; the next loadIfNeeded gives the cells back, forgets the
 * selection and calls measure, which collects counts, titles and heights into geometry_.
 * layoutRows then compares the visible rect with that geometry, recycles rows that left, asks for
 * cells for rows that came in and places headers and footers. Batched edits gather in pending_ and
 * reach applyUpdate, which measures again but carries cells and selection over. Taps run through
 * selection_, with hooks that ask and tell the delegate.
 */
#include "platform/uikit/UITableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/objc/MessageSend.h"
#include "platform/objc/NSString.h"
#include "platform/uikit/UIDelegateSend.h"
#include "platform/uikit/UIItemTap.h"
#include "platform/uikit/UITableViewHeaderFooterView.h"

OBJC_IMPLEMENT(UITableView) {
  using T = UITableView;
  builder.method<&T::initWithFrame_style>("initWithFrame:style:")
      .method<&T::style>("style")
      .method<&T::dataSource>("dataSource")
      .method<&T::setDataSource>("setDataSource:")
      .method<&T::rowHeight>("rowHeight")
      .method<&T::setRowHeight>("setRowHeight:")
      .method<&T::sectionHeaderHeight>("sectionHeaderHeight")
      .method<&T::setSectionHeaderHeight>("setSectionHeaderHeight:")
      .method<&T::sectionFooterHeight>("sectionFooterHeight")
      .method<&T::setSectionFooterHeight>("setSectionFooterHeight:")
      .method<&T::allowsSelection>("allowsSelection")
      .method<&T::setAllowsSelection>("setAllowsSelection:")
      .method<&T::allowsMultipleSelection>("allowsMultipleSelection")
      .method<&T::setAllowsMultipleSelection>("setAllowsMultipleSelection:")
      .method<&T::registerClass_forCellReuseIdentifier>("registerClass:forCellReuseIdentifier:")
      .method<&T::dequeueReusableCellWithIdentifier>("dequeueReusableCellWithIdentifier:")
      .method<&T::dequeueReusableCellWithIdentifier_forIndexPath>(
          "dequeueReusableCellWithIdentifier:forIndexPath:")
      .method<&T::cellForRowAtIndexPath>("cellForRowAtIndexPath:")
      .method<&T::indexPathForCell>("indexPathForCell:")
      .method<&T::visibleCells>("visibleCells")
      .method<&T::indexPathsForVisibleRows>("indexPathsForVisibleRows")
      .method<&T::reloadData>("reloadData")
      .method<&T::numberOfSections>("numberOfSections")
      .method<&T::numberOfRowsInSection>("numberOfRowsInSection:")
      .method<&T::rectForRowAtIndexPath>("rectForRowAtIndexPath:")
      .method<&T::indexPathForRowAtPoint>("indexPathForRowAtPoint:")
      .method<&T::scrollToRowAtIndexPath_atScrollPosition_animated>(
          "scrollToRowAtIndexPath:atScrollPosition:animated:")
      .method<&T::beginUpdates>("beginUpdates")
      .method<&T::endUpdates>("endUpdates")
      .method<&T::insertRowsAtIndexPaths_withRowAnimation>(
          "insertRowsAtIndexPaths:withRowAnimation:")
      .method<&T::deleteRowsAtIndexPaths_withRowAnimation>(
          "deleteRowsAtIndexPaths:withRowAnimation:")
      .method<&T::reloadRowsAtIndexPaths_withRowAnimation>(
          "reloadRowsAtIndexPaths:withRowAnimation:")
      .method<&T::insertSections_withRowAnimation>("insertSections:withRowAnimation:")
      .method<&T::deleteSections_withRowAnimation>("deleteSections:withRowAnimation:")
      .method<&T::reloadSections_withRowAnimation>("reloadSections:withRowAnimation:")
      .method<&T::headerViewForSection>("headerViewForSection:")
      .method<&T::footerViewForSection>("footerViewForSection:")
      .method<&T::rectForHeaderInSection>("rectForHeaderInSection:")
      .method<&T::rectForFooterInSection>("rectForFooterInSection:")
      .method<&T::rectForSection>("rectForSection:")
      .method<&T::selectRowAtIndexPath_animated_scrollPosition>(
          "selectRowAtIndexPath:animated:scrollPosition:")
      .method<&T::deselectRowAtIndexPath_animated>("deselectRowAtIndexPath:animated:")
      .method<&T::indexPathForSelectedRow>("indexPathForSelectedRow")
      .method<&T::indexPathsForSelectedRows>("indexPathsForSelectedRows")
      .method<&T::tapRowAtIndexPath>("tapRowAtIndexPath:");
}

namespace {
// A hostile data source must not make the table allocate without bound: rows past this many
// (over all sections) and sections past this many are not shown.
constexpr long kMaxRows = 1 << 22;
constexpr long kMaxSections = 1 << 16;
// Cells kept per reuse identifier: twice what is on screen, and never fewer than this.
constexpr std::size_t kMinReuseLimit = 16;

// Zero is a valid height and passes; no answer, NaN, infinity and negatives give the fallback, so
// none of them gets into the running sums of the geometry.
double validHeight(std::optional<double> asked, double fallback) {
  if (!asked || !std::isfinite(*asked) || *asked < 0) return fallback;
  return *asked;
}

bool isCellClass(Class cls) {
  for (Class each = cls; each != nullptr; each = class_getSuperclass(each)) {
    if (each == UITableViewCell::class_()) return true;
  }
  return false;
}

Ref<NSArray> arrayOf(const std::vector<Ref<NSObject>>& objects) {
  return NSArray::arrayWithObjects(objects);
}

// The sections a set names; indexes past what a section number can be are skipped.
std::vector<long> sectionsOf(const Ref<NSIndexSet>& set) {
  std::vector<long> sections;
  if (set == nullptr) return sections;
  for (unsigned long each : set->indexes()) {
    if (each < NSIndexSet::kNotFound) sections.push_back(static_cast<long>(each));
  }
  return sections;
}

// The height of a titled header or footer where neither the delegate nor the table sets one.
double titledHeight(UITableViewStyle style, bool header) {
  if (style == UITableViewStyleGrouped) return header ? 38 : 28;
  return 28;
}
}  // namespace

Ref<UIView> UITableView::initWithFrame(CGRect frame) {
  return initWithFrame_style(frame, UITableViewStylePlain);
}

Ref<UITableView> UITableView::initWithFrame_style(CGRect frame, UITableViewStyle style) {
  // The base class is named because a plain initWithFrame would call the override above, which
  // calls back here without end.
  UIScrollView::initWithFrame(frame);
  installTapRecognizer();
  style_ = style == UITableViewStyleGrouped ? UITableViewStyleGrouped : UITableViewStylePlain;
  return me();
}

void UITableView::setDataSource(const Ref<NSObject>& dataSource) {
  dataSource_ = dataSource;
  // Only marks the layout as stale; the new source is first asked when something next calls
  // loadIfNeeded, which also gives back the old source's cells.
  loaded_ = false;
}

void UITableView::setRowHeight(double height) {
  // The automatic value becomes 44 before the range test, so it is never refused. A refused height
  // leaves the old one and the loaded rows as they were.
  if (height == UITableViewAutomaticDimension) height = 44;
  if (!std::isfinite(height) || height < 0) return;
  rowHeight_ = height;
  loaded_ = false;
}

void UITableView::setSectionHeaderHeight(double height) {
  if (!std::isfinite(height) || height < 0) return;
  sectionHeaderHeight_ = height;
  loaded_ = false;
}

void UITableView::setSectionFooterHeight(double height) {
  if (!std::isfinite(height) || height < 0) return;
  sectionFooterHeight_ = height;
  loaded_ = false;
}

void UITableView::setAllowsSelection(bool allows) {
  allowsSelection_ = allows;
  if (!allows) selection_.deselectAll();
}

void UITableView::setAllowsMultipleSelection(bool allows) {
  allowsMultipleSelection_ = allows;
}

void UITableView::registerClass_forCellReuseIdentifier(Class cls, std::string identifier) {
  // A null class is passed on to the queue. Any other has to be a cell class, since dequeueing
  // casts what it creates to UITableViewCell.
  if (cls != nullptr && !isCellClass(cls)) return;
  queue_.registerClass(identifier, cls);
}

// Tries a used cell first, then creates one from the class registered for the identifier. With
// neither, the answer is null and the data source has to make its own cell.
Ref<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(std::string identifier) {
  if (auto cell = std::dynamic_pointer_cast<UITableViewCell>(queue_.dequeue(identifier))) {
    // Sent as a message, so a subclass's own method runs before the cell is filled again.
    objc_msgSend<void>(cell, sel_registerName("prepareForReuse"));
    return cell;
  }
  Class cls = queue_.registeredClass(identifier);
  if (cls == nullptr) return nullptr;
  auto cell = std::dynamic_pointer_cast<UITableViewCell>(class_createInstance(cls));
  if (cell == nullptr) return nullptr;
  return cell->initWithStyle_reuseIdentifier(UITableViewCellStyleDefault, std::move(identifier));
}

Ref<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier_forIndexPath(
    std::string identifier, Ref<NSIndexPath> path) {
  Ref<UITableViewCell> cell = dequeueReusableCellWithIdentifier(std::move(identifier));
  // Gives the cell its size before the data source fills it. rowRect reads the geometry as it
  // stands, and a row it lacks gives CGRectZero.
  if (cell != nullptr && path != nullptr) cell->resize(rowRect(path->position()));
  return cell;
}

Ref<UITableViewCell> UITableView::cellForRowAtIndexPath(Ref<NSIndexPath> path) {
  if (path == nullptr) return nullptr;
  // Brings visible_ up to date first. From inside a layout pass this returns at once and the map
  // is read as far as it has been filled; a row off screen gives null.
  layoutRows();
  auto found = visible_.find(path->position());
  return found == visible_.end() ? nullptr : found->second;
}

Ref<NSIndexPath> UITableView::indexPathForCell(Ref<UITableViewCell> cell) {
  for (const auto& [position, each] : visible_) {
    if (each == cell) return NSIndexPath::withPosition(position);
  }
  return nullptr;
}

Ref<NSArray> UITableView::visibleCells() {
  layoutRows();
  std::vector<Ref<NSObject>> cells;
  for (const auto& [position, cell] : visible_) cells.push_back(cell);
  return arrayOf(cells);
}

Ref<NSArray> UITableView::indexPathsForVisibleRows() {
  layoutRows();
  std::vector<Ref<NSObject>> paths;
  for (const auto& [position, cell] : visible_)
    paths.push_back(NSIndexPath::withPosition(position));
  return arrayOf(paths);
}

void UITableView::reloadData() {
  loaded_ = false;
  // From inside a layout pass this call does nothing, and the cleared flag leaves the reload to
  // the next loadIfNeeded.
  layoutRows();
}

long UITableView::numberOfSections() {
  loadIfNeeded();
  return geometry_.numberOfSections();
}

long UITableView::numberOfRowsInSection(long section) {
  loadIfNeeded();
  return geometry_.numberOfRows(section);
}

CGRect UITableView::rectForRowAtIndexPath(Ref<NSIndexPath> path) {
  if (path == nullptr) return CGRectZero;
  loadIfNeeded();
  return rowRect(path->position());
}

Ref<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
  loadIfNeeded();
  // Rows span the table's width, so an x outside it hits none; a non-finite y is refused before
  // the geometry turns it into a row number.
  if (!std::isfinite(point.y) || point.x < 0 || point.x >= bounds().size.width) return nullptr;
  std::optional<Position> found = geometry_.rowAt(point.y);
  return found ? NSIndexPath::withPosition(*found) : nullptr;
}

void UITableView::scrollToRowAtIndexPath_atScrollPosition_animated(
    Ref<NSIndexPath> path, UITableViewScrollPosition position, bool animated) {
  if (path == nullptr) return;
  loadIfNeeded();
  if (!geometry_.contains(path->position())) return;
  const CGRect row = rowRect(path->position());
  const CGRect visible = bounds();
  double y = visible.origin.y;
  switch (position) {
    case UITableViewScrollPositionTop:
      y = row.origin.y;
      break;
    case UITableViewScrollPositionMiddle:
      y = CGRectGetMidY(row) - visible.size.height / 2;
      break;
    case UITableViewScrollPositionBottom:
      y = CGRectGetMaxY(row) - visible.size.height;
      break;
    default:  // the least movement that shows the whole row
      // With the visible rect from 100 to 500, a row at 520 to 564 gives 164, a row at 60 to 104
      // gives 60, and a row already shown whole leaves y alone.
      if (row.origin.y < y) y = row.origin.y;
      if (CGRectGetMaxY(row) > y + visible.size.height) {
        y = CGRectGetMaxY(row) - visible.size.height;
      }
      break;
  }
  // Centring the first row or putting the last one on top can ask for an offset past the content's
  // ends; the clamp holds it to the scrollable range.
  y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset_animated({visible.origin.x, y}, animated);
}

void UITableView::beginUpdates() {
  ++updateDepth_;
}

void UITableView::endUpdates() {
  // An end without a begin is ignored, and an inner end only lowers the depth, so nested batches
  // are applied once, by the outermost.
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  // Emptied before it is applied, so edits that the delegate makes during the update gather in a
  // fresh batch.
  UIIndexPathUpdate update = std::exchange(pending_, {});
  applyUpdate(update);
}

void UITableView::insertRowsAtIndexPaths_withRowAnimation(Ref<NSArray> paths,
                                                          UITableViewRowAnimation) {
  // A call on its own is applied at once by endUpdates; inside an open batch it only adds to
  // pending_. The data source must hold the new rows by the time the batch is applied, because its
  // counts are then read again. The other edit methods work the same way.
  beginUpdates();
  pending_.insertRows(UIIndexPathUpdate::positionsOf(paths));
  endUpdates();
}

void UITableView::deleteRowsAtIndexPaths_withRowAnimation(Ref<NSArray> paths,
                                                          UITableViewRowAnimation) {
  beginUpdates();
  pending_.deleteRows(UIIndexPathUpdate::positionsOf(paths));
  endUpdates();
}

void UITableView::reloadRowsAtIndexPaths_withRowAnimation(Ref<NSArray> paths,
                                                          UITableViewRowAnimation) {
  beginUpdates();
  pending_.reloadRows(UIIndexPathUpdate::positionsOf(paths));
  endUpdates();
}

void UITableView::insertSections_withRowAnimation(Ref<NSIndexSet> sections,
                                                  UITableViewRowAnimation) {
  beginUpdates();
  pending_.insertSections(sectionsOf(sections));
  endUpdates();
}

void UITableView::deleteSections_withRowAnimation(Ref<NSIndexSet> sections,
                                                  UITableViewRowAnimation) {
  beginUpdates();
  pending_.deleteSections(sectionsOf(sections));
  endUpdates();
}

void UITableView::reloadSections_withRowAnimation(Ref<NSIndexSet> sections,
                                                  UITableViewRowAnimation) {
  beginUpdates();
  // A section reload is recorded as a delete and an insert of the same numbers, which leaves the
  // number of sections as it was.
  pending_.deleteSections(sectionsOf(sections));
  pending_.insertSections(sectionsOf(sections));
  endUpdates();
}

Ref<UIView> UITableView::headerViewForSection(long section) {
  layoutRows();
  auto found = headers_.find(section);
  return found == headers_.end() ? nullptr : found->second;
}

Ref<UIView> UITableView::footerViewForSection(long section) {
  layoutRows();
  auto found = footers_.find(section);
  return found == footers_.end() ? nullptr : found->second;
}

CGRect UITableView::rectForHeaderInSection(long section) {
  loadIfNeeded();
  // An unknown section gives a top and height of 0, so the result is an empty rect of full width,
  // not CGRectZero.
  const auto [top, height] = geometry_.headerSpan(section);
  return {{0, top}, {bounds().size.width, height}};
}

CGRect UITableView::rectForFooterInSection(long section) {
  loadIfNeeded();
  const auto [top, height] = geometry_.footerSpan(section);
  return {{0, top}, {bounds().size.width, height}};
}

CGRect UITableView::rectForSection(long section) {
  loadIfNeeded();
  const auto [top, height] = geometry_.sectionSpan(section);
  return {{0, top}, {bounds().size.width, height}};
}

void UITableView::selectRowAtIndexPath_animated_scrollPosition(Ref<NSIndexPath> path, bool,
                                                               UITableViewScrollPosition position) {
  // Loading comes first because it forgets the selection; a load put off until later would wipe
  // out the row chosen here.
  loadIfNeeded();
  if (path == nullptr) {
    selection_.deselectAll();
    return;
  }
  if (!geometry_.contains(path->position())) return;
  // allowsSelection_ is not tested here, and no delegate hooks are passed, unlike in
  // tapRowAtIndexPath.
  selection_.select(path->position(), allowsMultipleSelection_);
  if (position != UITableViewScrollPositionNone) {
    scrollToRowAtIndexPath_atScrollPosition_animated(path, position, false);
  }
}

void UITableView::deselectRowAtIndexPath_animated(Ref<NSIndexPath> path, bool) {
  if (path != nullptr) selection_.mark(path->position(), false);
}

Ref<NSIndexPath> UITableView::indexPathForSelectedRow() {
  if (selection_.empty()) return nullptr;
  return NSIndexPath::withPosition(*selection_.positions().begin());
}

Ref<NSArray> UITableView::indexPathsForSelectedRows() {
  return selection_.indexPaths(true);
}

// True means that the row exists and selection is allowed, so the tap was handed on; the delegate
// may still refuse the change.
bool UITableView::tapRowAtIndexPath(Ref<NSIndexPath> path) {
  loadIfNeeded();
  if (path == nullptr || !allowsSelection_ || !geometry_.contains(path->position())) return false;
  selection_.tap(path->position(), allowsMultipleSelection_, selectionHooks());
  return true;
}

void UITableView::installTapRecognizer() {
  if (tap_ != nullptr) return;
  // Held weakly because the table keeps the recogniser this closure is given to; a strong
  // reference could keep the table alive for good.
  WeakRef<UITableView> weak = me();
  tap_ = UIItemTap::install(me(), [weak](CGPoint point) {
    if (Ref<UITableView> view = weak.lock())
      view->tapRowAtIndexPath(view->indexPathForRowAtPoint(point));
  });
}

Ref<UITableView> UITableView::me() {
  return std::static_pointer_cast<UITableView>(self());
}

void UITableView::loadIfNeeded() {
  if (loaded_) return;
  // Set before the calls out, so a data source that asks for numberOfSections while being counted
  // reads the old geometry and does not start another load.
  loaded_ = true;
  // Cells and selection are keyed by rows of the old layout, so both go before the new one is
  // measured.
  recycleAll();
  selection_.forget();
  measure();
}

// Counts and measures without touching the cells, which lets applyUpdate keep them. With no answer
// from the source there is one section, and it has no rows. The geometry is replaced only once the
// answers are in, so callbacks made meanwhile see the old one.
void UITableView::measure() {
  const Ref<NSObject> source = dataSource();
  const Ref<NSObject> watcher = delegate();
  const long sections =
      std::clamp(UIDelegateAsk<long>(source, "numberOfSectionsInTableView:", me()).value_or(1), 0L,
                 kMaxSections);
  std::vector<UITableRowGeometry::Section> layout(static_cast<std::size_t>(sections));
  headerTitles_.assign(static_cast<std::size_t>(sections), {});
  footerTitles_.assign(static_cast<std::size_t>(sections), {});
  long total = 0;
  bool asksHeights = true;
  for (long section = 0; section < sections; ++section) {
    UITableRowGeometry::Section& each = layout[static_cast<std::size_t>(section)];
    // The limit runs across sections: after 4,000,000 rows in section 0, a section that asks for
    // 500,000 gets 194,304, as 1 << 22 is 4,194,304.
    each.rows = std::clamp(
        UIDelegateAsk<long>(source, "tableView:numberOfRowsInSection:", me(), section).value_or(0),
        0L, kMaxRows - total);
    total += each.rows;
    const auto index = static_cast<std::size_t>(section);
    headerTitles_[index] = titleOf(source, "tableView:titleForHeaderInSection:", section);
    footerTitles_[index] = titleOf(source, "tableView:titleForFooterInSection:", section);
    each.header = sectionEdgeHeight(
        "tableView:heightForHeaderInSection:", "tableView:viewForHeaderInSection:", section,
        headerTitles_[index], sectionHeaderHeight_, titledHeight(style_, true));
    each.footer = sectionEdgeHeight(
        "tableView:heightForFooterInSection:", "tableView:viewForFooterInSection:", section,
        footerTitles_[index], sectionFooterHeight_, titledHeight(style_, false));
    each.rowHeight = rowHeight_;
    // One unanswered question ends the asking for the whole table. Where the delegate has no such
    // method, `heights` stays empty and each section is kept as equal rows, which spares a call
    // per row.
    for (long row = 0; asksHeights && row < each.rows; ++row) {
      std::optional<double> asked =
          UIDelegateAsk<double>(watcher, "tableView:heightForRowAtIndexPath:", me(),
                                NSIndexPath::withPosition({section, row}));
      asksHeights = asked.has_value();
      if (!asksHeights) break;
      // An automatic or invalid height still adds an entry, the table's own row height, so the
      // list keeps one entry per row.
      each.heights.push_back(
          validHeight(asked == UITableViewAutomaticDimension ? std::nullopt : asked, rowHeight_));
    }
  }
  geometry_.reset(std::move(layout));
  measuredWidth_ = bounds().size.width;
  setContentSize({measuredWidth_, geometry_.contentHeight()});
}

std::string UITableView::titleOf(const Ref<NSObject>& source, const char* selector, long section) {
  Ref<NSObject> title =
      UIDelegateAsk<Ref<NSObject>>(source, selector, me(), section).value_or(nullptr);
  return NSString::textOf(title.get());
}

// The delegate's height; else, for a section with a title or a view to show, the table's height
// when set, or the style's; else the table's.
double UITableView::sectionEdgeHeight(const char* heightSelector, const char* viewSelector,
                                      long section, const std::string& title, double fallback,
                                      double titled) {
  std::optional<double> asked = UIDelegateAsk<double>(delegate(), heightSelector, me(), section);
  // Automatic counts as no answer. A 0 from the delegate is an answer, and gives no height even to
  // a section with a title.
  if (asked == UITableViewAutomaticDimension) asked.reset();
  // Tests only that the delegate has the view method, so no view is made while measuring; the view
  // itself is asked for when the section comes on screen.
  const bool shows = !title.empty() ||
                     (delegate() && delegate()->respondsToSelector(sel_registerName(viewSelector)));
  // A titled header in the grouped style gets 38 when the table's height is 0, and 20 when the
  // table's height is 20.
  return validHeight(asked, shows && fallback == 0 ? titled : fallback);
}

// Brings the cells in line with the visible rect: rows that left give their cells back, rows
// that came in get theirs from the data source. A data source that reloads or scrolls from
// inside cellForRowAtIndexPath: is not followed into a second pass.
void UITableView::layoutRows() {
  if (layingOut_) return;
  // Covers the load as well, so a callback made while measuring cannot start a pass of its own.
  layingOut_ = true;
  loadIfNeeded();
  // A new width changes the content size and the rects but no heights, so the delegate is not
  // asked for them again.
  if (bounds().size.width != measuredWidth_) {
    measuredWidth_ = bounds().size.width;
    setContentSize({measuredWidth_, geometry_.contentHeight()});
  }
  const CGRect visible = bounds();
  const auto range = geometry_.rowsBetween(visible.origin.y, CGRectGetMaxY(visible));
  // Rows that left are handled first, so their cells are in the queue when the loop below asks the
  // data source for new ones.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (range && it->first >= range->first && it->first <= range->second) {
      ++it;
      continue;
    }
    auto [position, cell] = *it;
    it = visible_.erase(it);
    recycle(position, cell);
  }
  for (Position at = range ? range->first : Position{0, -1}; range && at <= range->second;) {
    // Reached after the last row of a section and at sections without rows: with 3 rows in section
    // 0, {0, 3} moves on to {1, 0}.
    if (!geometry_.contains(at)) {
      at = {at.section + 1, 0};
      continue;
    }
    auto found = visible_.find(at);
    Ref<UITableViewCell> cell = found != visible_.end() ? found->second : cellFromDataSource(at);
    // Done for kept cells too, since an update or a new width may have changed their rects.
    cell->resize(rowRect(at));
    ++at.row;
  }
  layoutSectionViews(visible);
  layingOut_ = false;
}

// The headers and footers of the visible sections; in the plain style a header stays at the
// top of the visible rect until the end of its section pushes it up.
void UITableView::layoutSectionViews(CGRect visible) {
  const auto range = geometry_.sectionsBetween(visible.origin.y, CGRectGetMaxY(visible));
  for (auto* shown : {&headers_, &footers_}) {
    std::erase_if(*shown, [&range](const auto& entry) {
      const bool keep = range && entry.first >= range->first && entry.first <= range->second;
      if (!keep) entry.second->removeFromSuperview();
      return !keep;
    });
  }
  if (!range) return;
  const double width = bounds().size.width;
  for (long section = range->first; section <= range->second; ++section) {
    auto [top, height] = geometry_.headerSpan(section);
    if (style_ == UITableViewStylePlain) {
      const auto [sectionTop, sectionHeight] = geometry_.sectionSpan(section);
      // For a section from 100 to 500 with a header of 28, a visible rect starting at 300 puts the
      // header at 300. Starting at 490 it gives 472, so the header slides out with its section,
      // and starting at 50 it stays at 100.
      top = std::max(top, std::min(visible.origin.y, sectionTop + sectionHeight - height));
    }
    placeSectionView(headers_, section, true, {{0, top}, {width, height}}, visible);
    const auto [footerTop, footerHeight] = geometry_.footerSpan(section);
    placeSectionView(footers_, section, false, {{0, footerTop}, {width, footerHeight}}, visible);
  }
}

// Shows a header or footer at `frame` while it is in the visible rect.
void UITableView::placeSectionView(std::map<long, Ref<UIView>>& shown, long section, bool header,
                                   CGRect frame, CGRect visible) {
  auto found = shown.find(section);
  if (frame.size.height <= 0 || !CGRectIntersectsRect(frame, visible)) {
    if (found == shown.end()) return;
    found->second->removeFromSuperview();
    shown.erase(found);
    return;
  }
  if (found == shown.end()) {
    Ref<UIView> made = makeSectionView(section, header);
    // Nothing is remembered for a section without a view, so the delegate is asked again on the
    // next pass.
    if (made == nullptr) return;
    found = shown.emplace(section, made).first;
  }
  Ref<UIView> view = found->second;
  view->setFrame(frame);
  view->layoutIfNeeded();
  if (view->superview().get() != this) addSubview(view);
  // Over the rows, which it may float above.
  bringSubviewToFront(view);
}

// The delegate's view, else a title view, else nothing. A view already shown elsewhere in the
// table is not taken twice.
Ref<UIView> UITableView::makeSectionView(long section, bool header) {
  Ref<UIView> view =
      UIDelegateAsk<Ref<UIView>>(
          delegate(),
          header ? "tableView:viewForHeaderInSection:" : "tableView:viewForFooterInSection:", me(),
          section)
          .value_or(nullptr);
  if (view != nullptr && view->superview().get() != this) return view;
  const auto index = static_cast<std::size_t>(section);
  const std::vector<std::string>& titles = header ? headerTitles_ : footerTitles_;
  if (index >= titles.size() || titles[index].empty()) return nullptr;
  auto titled = objc_new<UITableViewHeaderFooterView>();
  titled->textLabel()->setText(titles[index]);
  return titled;
}

// Both maps are keyed by section number, which an update can shift, so the views are dropped and
// the next layout makes them again.
void UITableView::dropSectionViews() {
  for (auto* shown : {&headers_, &footers_}) {
    for (const auto& [section, view] : *shown) view->removeFromSuperview();
    shown->clear();
  }
}

void UITableView::recycle(Position position, const Ref<UITableViewCell>& cell) {
  cell->removeFromSuperview();
  // The limit follows the rows still in visible_: 10 of them give 20, while 8 or fewer give 16.
  queue_.enqueue(cell->reuseIdentifier(), cell, std::max(kMinReuseLimit, 2 * visible_.size()));
  UIDelegateTell(delegate(), "tableView:didEndDisplayingCell:forRowAtIndexPath:", me(), cell,
                 NSIndexPath::withPosition(position));
}

void UITableView::recycleAll() {
  // The map is emptied first, so a delegate called from recycle finds no visible rows and cannot
  // change the map being walked.
  auto cells = std::exchange(visible_, {});
  for (const auto& [position, cell] : cells) recycle(position, cell);
  dropSectionViews();
}

Ref<UITableViewCell> UITableView::cellFromDataSource(Position position) {
  Ref<NSIndexPath> path = NSIndexPath::withPosition(position);
  Ref<UITableViewCell> cell = UIDelegateAsk<Ref<UITableViewCell>>(
                                  dataSource(), "tableView:cellForRowAtIndexPath:", me(), path)
                                  .value_or(nullptr);
  // One cell cannot stand in two rows: taking it again would move it and leave the first row bare.
  // A blank cell fills in for it, as for a missing answer, so each visible row has a cell.
  const bool shownElsewhere =
      std::ranges::any_of(visible_, [&cell](const auto& entry) { return entry.second == cell; });
  if (cell == nullptr || shownElsewhere) {
    std::fprintf(stderr, "UITableView: no usable cell for row %ld of section %ld\n", position.row,
                 position.section);
    cell = objc_new<UITableViewCell>();
  }
  // A reused cell may still carry the state of its former row.
  cell->setSelected(selection_.contains(position));
  addSubview(cell);
  // Recorded before the delegate is told, so that cellForRowAtIndexPath: called from its method
  // finds this cell.
  visible_[position] = cell;
  UIDelegateTell(delegate(), "tableView:willDisplayCell:forRowAtIndexPath:", me(), cell, path);
  return cell;
}

CGRect UITableView::rowRect(Position position) const {
  auto span = geometry_.rowSpan(position);
  if (!span) return CGRectZero;
  return {{0, span->first}, {bounds().size.width, span->second}};
}

void UITableView::applyUpdate(const UIIndexPathUpdate& update) {
  // No earlier counts are in force, so there is nothing to apply the edits to; a plain load reads
  // the data as already changed.
  if (!loaded_) {
    layoutRows();
    return;
  }
  // Taken before measure, which replaces the counts.
  const std::vector<long> before = geometry_.rowCounts();
  measure();
  // The old counts with the edits applied have to give the new ones: a section of 5 rows with one
  // insert must now count 6. A mismatch falls back to a full reload, which also forgets the
  // selection.
  if (!update.fits(before, geometry_.rowCounts())) {
    std::fprintf(stderr, "UITableView: row counts do not match the update; reloading\n");
    reloadData();
    return;
  }
  // Cells and selection are both carried to the new positions before layoutRows, which looks cells
  // up by position and reads the selection for rows that come in.
  update.remapCells<UITableViewCell>(
      visible_,
      [this](Position position, const Ref<UITableViewCell>& cell) { recycle(position, cell); });
  selection_.remap(update);
  dropSectionViews();
  layoutRows();
}

void UITableView::showSelected(Position position, bool selected) {
  // Only a row on screen has a cell to mark; the others take their state from selection_ in
  // cellFromDataSource.
  auto found = visible_.find(position);
  if (found != visible_.end()) found->second->setSelected(selected);
}

// What a will-select or will-deselect delegate answers: the row itself when it has no such
// method, another existing row, or nothing (the change is refused).
UIItemSelection::Hooks UITableView::selectionHooks() {
  // `ask` builds the two hooks that can redirect or refuse a change, `tell` the two that only
  // report it. They hold the table by plain pointer, so they must not outlive it.
  const auto ask = [this](const char* selector) {
    return [this, selector](Position position) -> std::optional<Position> {
      std::optional<Ref<NSIndexPath>> answer = UIDelegateAsk<Ref<NSIndexPath>>(
          delegate(), selector, me(), NSIndexPath::withPosition(position));
      if (!answer) return position;
      if (*answer == nullptr || !geometry_.contains((*answer)->position())) return std::nullopt;
      return (*answer)->position();
    };
  };
  const auto tell = [this](const char* selector) {
    return [this, selector](Position position) {
      UIDelegateTell(delegate(), selector, me(), NSIndexPath::withPosition(position));
    };
  };
  return {ask("tableView:willSelectRowAtIndexPath:"), ask("tableView:willDeselectRowAtIndexPath:"),
          tell("tableView:didSelectRowAtIndexPath:"), tell("tableView:didDeselectRowAtIndexPath:")};
}
