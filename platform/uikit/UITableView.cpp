#include "platform/uikit/UITableView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIDelegateSend.h"
#include "platform/uikit/UIItemTap.h"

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
}  // namespace

Ref<UIView> UITableView::initWithFrame(CGRect frame) {
  return initWithFrame_style(frame, UITableViewStylePlain);
}

Ref<UITableView> UITableView::initWithFrame_style(CGRect frame, UITableViewStyle style) {
  UIScrollView::initWithFrame(frame);
  installTapRecognizer();
  style_ = style == UITableViewStyleGrouped ? UITableViewStyleGrouped : UITableViewStylePlain;
  return me();
}

void UITableView::setDataSource(const Ref<NSObject>& dataSource) {
  dataSource_ = dataSource;
  loaded_ = false;
}

void UITableView::setRowHeight(double height) {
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
  if (!allows) {
    for (Position each : std::set<Position>(selected_)) markSelected(each, false);
  }
}

void UITableView::setAllowsMultipleSelection(bool allows) {
  allowsMultipleSelection_ = allows;
}

void UITableView::registerClass_forCellReuseIdentifier(Class cls, std::string identifier) {
  if (cls != nullptr && !isCellClass(cls)) return;
  queue_.registerClass(identifier, cls);
}

Ref<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(std::string identifier) {
  if (auto cell = std::dynamic_pointer_cast<UITableViewCell>(queue_.dequeue(identifier))) {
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
  if (cell != nullptr && path != nullptr) cell->resize(rowRect(path->position()));
  return cell;
}

Ref<UITableViewCell> UITableView::cellForRowAtIndexPath(Ref<NSIndexPath> path) {
  if (path == nullptr) return nullptr;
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
      if (row.origin.y < y) y = row.origin.y;
      if (CGRectGetMaxY(row) > y + visible.size.height) {
        y = CGRectGetMaxY(row) - visible.size.height;
      }
      break;
  }
  y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset_animated({visible.origin.x, y}, animated);
}

void UITableView::beginUpdates() {
  ++updateDepth_;
}

void UITableView::endUpdates() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  UIIndexPathUpdate update = std::exchange(pending_, {});
  std::set<Position> reloaded = std::exchange(pendingReloads_, {});
  applyUpdate(update, reloaded);
}

void UITableView::insertRowsAtIndexPaths_withRowAnimation(Ref<NSArray> paths,
                                                          UITableViewRowAnimation) {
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
  for (Position each : UIIndexPathUpdate::positionsOf(paths)) pendingReloads_.insert(each);
  endUpdates();
}

void UITableView::selectRowAtIndexPath_animated_scrollPosition(Ref<NSIndexPath> path, bool,
                                                               UITableViewScrollPosition position) {
  loadIfNeeded();
  if (path == nullptr) {
    for (Position each : std::set<Position>(selected_)) markSelected(each, false);
    return;
  }
  const Position target = path->position();
  if (!geometry_.contains(target)) return;
  if (!allowsMultipleSelection_) {
    for (Position each : std::set<Position>(selected_)) {
      if (each != target) markSelected(each, false);
    }
  }
  markSelected(target, true);
  if (position != UITableViewScrollPositionNone) {
    scrollToRowAtIndexPath_atScrollPosition_animated(path, position, false);
  }
}

void UITableView::deselectRowAtIndexPath_animated(Ref<NSIndexPath> path, bool) {
  if (path != nullptr) markSelected(path->position(), false);
}

Ref<NSIndexPath> UITableView::indexPathForSelectedRow() {
  return selected_.empty() ? nullptr : NSIndexPath::withPosition(*selected_.begin());
}

Ref<NSArray> UITableView::indexPathsForSelectedRows() {
  if (selected_.empty()) return nullptr;
  std::vector<Ref<NSObject>> paths;
  for (Position each : selected_) paths.push_back(NSIndexPath::withPosition(each));
  return arrayOf(paths);
}

bool UITableView::tapRowAtIndexPath(Ref<NSIndexPath> path) {
  loadIfNeeded();
  if (path == nullptr || !allowsSelection_ || !geometry_.contains(path->position())) return false;
  const Position tapped = path->position();
  if (allowsMultipleSelection_ && selected_.contains(tapped)) {
    userDeselect(tapped);
    return true;
  }
  std::optional<Position> target = willChange("tableView:willSelectRowAtIndexPath:", tapped);
  if (!target) return true;
  if (!allowsMultipleSelection_) {
    for (Position each : std::set<Position>(selected_)) {
      if (each != *target) userDeselect(each);
    }
  }
  userSelect(*target);
  return true;
}

void UITableView::installTapRecognizer() {
  if (tap_ != nullptr) return;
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
  loaded_ = true;
  recycleAll();
  selected_.clear();
  measure();
}

void UITableView::measure() {
  const Ref<NSObject> source = dataSource();
  const Ref<NSObject> watcher = delegate();
  const long sections =
      std::clamp(UIDelegateAsk<long>(source, "numberOfSectionsInTableView:", me()).value_or(1), 0L,
                 kMaxSections);
  std::vector<UITableRowGeometry::Section> layout(static_cast<std::size_t>(sections));
  long total = 0;
  bool asksHeights = true;
  for (long section = 0; section < sections; ++section) {
    UITableRowGeometry::Section& each = layout[static_cast<std::size_t>(section)];
    each.rows = std::clamp(
        UIDelegateAsk<long>(source, "tableView:numberOfRowsInSection:", me(), section).value_or(0),
        0L, kMaxRows - total);
    total += each.rows;
    each.header = validHeight(
        UIDelegateAsk<double>(watcher, "tableView:heightForHeaderInSection:", me(), section),
        sectionHeaderHeight_);
    each.footer = validHeight(
        UIDelegateAsk<double>(watcher, "tableView:heightForFooterInSection:", me(), section),
        sectionFooterHeight_);
    each.rowHeight = rowHeight_;
    for (long row = 0; asksHeights && row < each.rows; ++row) {
      std::optional<double> asked =
          UIDelegateAsk<double>(watcher, "tableView:heightForRowAtIndexPath:", me(),
                                NSIndexPath::withPosition({section, row}));
      asksHeights = asked.has_value();
      if (!asksHeights) break;
      each.heights.push_back(
          validHeight(asked == UITableViewAutomaticDimension ? std::nullopt : asked, rowHeight_));
    }
  }
  geometry_.reset(std::move(layout));
  measuredWidth_ = bounds().size.width;
  setContentSize({measuredWidth_, geometry_.contentHeight()});
}

// Brings the cells in line with the visible rect: rows that left give their cells back, rows
// that came in get theirs from the data source. A data source that reloads or scrolls from
// inside cellForRowAtIndexPath: is not followed into a second pass.
void UITableView::layoutRows() {
  if (layingOut_) return;
  layingOut_ = true;
  loadIfNeeded();
  if (bounds().size.width != measuredWidth_) {
    measuredWidth_ = bounds().size.width;
    setContentSize({measuredWidth_, geometry_.contentHeight()});
  }
  const CGRect visible = bounds();
  const auto range = geometry_.rowsBetween(visible.origin.y, CGRectGetMaxY(visible));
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
    if (!geometry_.contains(at)) {
      at = {at.section + 1, 0};
      continue;
    }
    auto found = visible_.find(at);
    Ref<UITableViewCell> cell = found != visible_.end() ? found->second : cellFromDataSource(at);
    cell->resize(rowRect(at));
    ++at.row;
  }
  layingOut_ = false;
}

void UITableView::recycle(Position position, const Ref<UITableViewCell>& cell) {
  cell->removeFromSuperview();
  queue_.enqueue(cell->reuseIdentifier(), cell, std::max(kMinReuseLimit, 2 * visible_.size()));
  UIDelegateTell(delegate(), "tableView:didEndDisplayingCell:forRowAtIndexPath:", me(), cell,
                 NSIndexPath::withPosition(position));
}

void UITableView::recycleAll() {
  auto cells = std::exchange(visible_, {});
  for (const auto& [position, cell] : cells) recycle(position, cell);
}

Ref<UITableViewCell> UITableView::cellFromDataSource(Position position) {
  Ref<NSIndexPath> path = NSIndexPath::withPosition(position);
  Ref<UITableViewCell> cell = UIDelegateAsk<Ref<UITableViewCell>>(
                                  dataSource(), "tableView:cellForRowAtIndexPath:", me(), path)
                                  .value_or(nullptr);
  const bool shownElsewhere =
      std::ranges::any_of(visible_, [&cell](const auto& entry) { return entry.second == cell; });
  if (cell == nullptr || shownElsewhere) {
    std::fprintf(stderr, "UITableView: no usable cell for row %ld of section %ld\n", position.row,
                 position.section);
    cell = objc_new<UITableViewCell>();
  }
  cell->setSelected(selected_.contains(position));
  addSubview(cell);
  visible_[position] = cell;
  UIDelegateTell(delegate(), "tableView:willDisplayCell:forRowAtIndexPath:", me(), cell, path);
  return cell;
}

CGRect UITableView::rowRect(Position position) const {
  auto span = geometry_.rowSpan(position);
  if (!span) return CGRectZero;
  return {{0, span->first}, {bounds().size.width, span->second}};
}

void UITableView::applyUpdate(const UIIndexPathUpdate& update, const std::set<Position>& reloaded) {
  if (!loaded_) {
    layoutRows();
    return;
  }
  std::vector<long> before;
  for (long section = 0; section < geometry_.numberOfSections(); ++section) {
    before.push_back(geometry_.numberOfRows(section));
  }
  measure();
  if (!updateFits(update, before)) {
    std::fprintf(stderr, "UITableView: row counts do not match the update; reloading\n");
    reloadData();
    return;
  }
  for (Position each : reloaded) {
    auto found = visible_.find(each);
    if (found == visible_.end()) continue;
    Ref<UITableViewCell> cell = found->second;
    visible_.erase(found);
    recycle(each, cell);
  }
  remap(update);
  layoutRows();
}

bool UITableView::updateFits(const UIIndexPathUpdate& update,
                             const std::vector<long>& before) const {
  if (static_cast<long>(before.size()) != geometry_.numberOfSections()) return false;
  for (std::size_t section = 0; section < before.size(); ++section) {
    const long s = static_cast<long>(section);
    if (geometry_.numberOfRows(s) != before[section] - update.deletedIn(s) + update.insertedIn(s)) {
      return false;
    }
  }
  const bool deletionsExisted = std::ranges::all_of(update.deleted(), [&before](Position p) {
    return p.section >= 0 && p.section < static_cast<long>(before.size()) && p.row >= 0 &&
           p.row < before[static_cast<std::size_t>(p.section)];
  });
  const bool insertionsExist =
      std::ranges::all_of(update.inserted(), [this](Position p) { return geometry_.contains(p); });
  return deletionsExisted && insertionsExist;
}

void UITableView::remap(const UIIndexPathUpdate& update) {
  std::map<Position, Ref<UITableViewCell>> moved;
  for (auto& [position, cell] : std::exchange(visible_, {})) {
    if (std::optional<Position> now = update.map(position)) {
      moved[*now] = cell;
    } else {
      recycle(position, cell);
    }
  }
  visible_ = std::move(moved);
  std::set<Position> selected;
  for (Position each : selected_) {
    if (std::optional<Position> now = update.map(each)) selected.insert(*now);
  }
  selected_ = std::move(selected);
}

void UITableView::markSelected(Position position, bool selected) {
  if (selected) {
    selected_.insert(position);
  } else {
    selected_.erase(position);
  }
  auto found = visible_.find(position);
  if (found != visible_.end()) found->second->setSelected(selected);
}

void UITableView::userSelect(Position position) {
  markSelected(position, true);
  UIDelegateTell(delegate(), "tableView:didSelectRowAtIndexPath:", me(),
                 NSIndexPath::withPosition(position));
}

void UITableView::userDeselect(Position position) {
  std::optional<Position> target = willChange("tableView:willDeselectRowAtIndexPath:", position);
  if (!target || !selected_.contains(*target)) return;
  markSelected(*target, false);
  UIDelegateTell(delegate(), "tableView:didDeselectRowAtIndexPath:", me(),
                 NSIndexPath::withPosition(*target));
}

// What a will-select or will-deselect delegate answers: the row itself when it has no such
// method, another existing row, or nothing (the change is refused).
std::optional<UITableView::Position> UITableView::willChange(const char* selector,
                                                             Position position) {
  std::optional<Ref<NSIndexPath>> answer = UIDelegateAsk<Ref<NSIndexPath>>(
      delegate(), selector, me(), NSIndexPath::withPosition(position));
  if (!answer) return position;
  if (*answer == nullptr || !geometry_.contains((*answer)->position())) return std::nullopt;
  return (*answer)->position();
}
