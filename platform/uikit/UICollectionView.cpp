/*
 * Shows a data source's items as cells, keeping only those the layout places in the visible
 * bounds. Counts come from the data source and frames from the layout; loadIfNeeded brings both up
 * to date, and layoutItems then recycles cells that left and asks for those that arrived. A new
 * layout, a new data source and reloadData clear loaded_, which makes the next loadIfNeeded start
 * afresh. Inserts, deletes and reloads gather in pending_ and are applied together when the
 * outermost batch ends, by which time the data source must already give the new counts.
 */
#include "platform/uikit/UICollectionView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Dispatch.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIDelegateSend.h"
#include "platform/uikit/UIItemTap.h"

OBJC_IMPLEMENT(UICollectionView) {
  using V = UICollectionView;
  builder.method<&V::initWithFrame_collectionViewLayout>("initWithFrame:collectionViewLayout:")
      .method<&V::collectionViewLayout>("collectionViewLayout")
      .method<&V::setCollectionViewLayout>("setCollectionViewLayout:")
      .method<&V::dataSource>("dataSource")
      .method<&V::setDataSource>("setDataSource:")
      .method<&V::allowsSelection>("allowsSelection")
      .method<&V::setAllowsSelection>("setAllowsSelection:")
      .method<&V::allowsMultipleSelection>("allowsMultipleSelection")
      .method<&V::setAllowsMultipleSelection>("setAllowsMultipleSelection:")
      .method<&V::registerClass_forCellWithReuseIdentifier>(
          "registerClass:forCellWithReuseIdentifier:")
      .method<&V::dequeueReusableCellWithReuseIdentifier_forIndexPath>(
          "dequeueReusableCellWithReuseIdentifier:forIndexPath:")
      .method<&V::cellForItemAtIndexPath>("cellForItemAtIndexPath:")
      .method<&V::indexPathForCell>("indexPathForCell:")
      .method<&V::indexPathForItemAtPoint>("indexPathForItemAtPoint:")
      .method<&V::visibleCells>("visibleCells")
      .method<&V::indexPathsForVisibleItems>("indexPathsForVisibleItems")
      .method<&V::reloadData>("reloadData")
      .method<&V::numberOfSections>("numberOfSections")
      .method<&V::numberOfItemsInSection>("numberOfItemsInSection:")
      .method<&V::layoutAttributesForItemAtIndexPath>("layoutAttributesForItemAtIndexPath:")
      .method<&V::scrollToItemAtIndexPath_atScrollPosition_animated>(
          "scrollToItemAtIndexPath:atScrollPosition:animated:")
      .method<&V::insertItemsAtIndexPaths>("insertItemsAtIndexPaths:")
      .method<&V::deleteItemsAtIndexPaths>("deleteItemsAtIndexPaths:")
      .method<&V::reloadItemsAtIndexPaths>("reloadItemsAtIndexPaths:")
      .method<&V::selectItemAtIndexPath_animated_scrollPosition>(
          "selectItemAtIndexPath:animated:scrollPosition:")
      .method<&V::deselectItemAtIndexPath_animated>("deselectItemAtIndexPath:animated:")
      .method<&V::indexPathsForSelectedItems>("indexPathsForSelectedItems")
      .method<&V::tapItemAtIndexPath>("tapItemAtIndexPath:");
}

namespace {
// As for table views: hostile counts are cut here.
constexpr long kMaxItems = 1 << 22;
// 65536 sections at most; kMaxItems, 4194304, bounds the items of all sections together, not of
// each one.
constexpr long kMaxSections = 1 << 16;
// The least room a reuse queue gets per identifier, however few cells are visible.
constexpr std::size_t kMinReuseLimit = 16;

// Walks up the superclass chain from cls itself, so UICollectionViewCell and its direct and
// indirect subclasses pass.
bool isCellClass(Class cls) {
  for (Class each = cls; each != nullptr; each = class_getSuperclass(each)) {
    if (each == UICollectionViewCell::class_()) return true;
  }
  return false;
}
}  // namespace

Ref<UICollectionView> UICollectionView::initWithFrame_collectionViewLayout(
    CGRect frame, Ref<UICollectionViewLayout> layout) {
  UIScrollView::initWithFrame(frame);
  installTapRecognizer();
  // A layout must be in place from here on, because loadIfNeeded uses layout_ without a null
  // check; hence the flow layout as default.
  setCollectionViewLayout(layout != nullptr ? layout : objc_new<UICollectionViewFlowLayout>());
  return me();
}

void UICollectionView::setCollectionViewLayout(Ref<UICollectionViewLayout> layout) {
  // Null is ignored rather than stored, which keeps layout_ usable once it has been set.
  if (layout == nullptr) return;
  layout_ = std::move(layout);
  layout_->attach(me());
  loaded_ = false;
}

void UICollectionView::setDataSource(const Ref<NSObject>& dataSource) {
  dataSource_ = dataSource;
  // Nothing is asked of the new source yet. The next loadIfNeeded recycles the old cells, forgets
  // the selection and counts again.
  loaded_ = false;
}

void UICollectionView::setAllowsSelection(bool allows) {
  allowsSelection_ = allows;
  // Only taps check this flag; selectItemAtIndexPath can still select while it is off.
  if (!allows) selection_.deselectAll();
}

void UICollectionView::registerClass_forCellWithReuseIdentifier(Class cls, std::string identifier) {
  // A class that is not a cell class leaves an earlier registration in place, while null goes on
  // to the queue and removes it.
  if (cls != nullptr && !isCellClass(cls)) return;
  queue_.registerClass(identifier, cls);
}

// Usually called by the data source while cellFromDataSource waits for its answer. A waiting cell
// is preferred, then a new instance of the registered class; with neither the result is null, and
// cellFromDataSource puts a blank cell in its place. Either way the cell already has the item's
// frame, or a zero frame when the layout has none.
Ref<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier_forIndexPath(
    std::string identifier, Ref<NSIndexPath> path) {
  Ref<UICollectionViewLayoutAttributes> place = layoutAttributesForItemAtIndexPath(path);
  const CGRect frame = place != nullptr ? place->frame() : CGRectZero;
  if (auto cell = std::dynamic_pointer_cast<UICollectionViewCell>(queue_.dequeue(identifier))) {
    // Sent by selector through the runtime, so that a subclass's registered override is the one
    // that runs.
    objc_msgSend<void>(cell, sel_registerName("prepareForReuse"));
    cell->resize(frame);
    return cell;
  }
  Class cls = queue_.registeredClass(identifier);
  if (cls == nullptr) return nullptr;
  auto cell = std::dynamic_pointer_cast<UICollectionViewCell>(class_createInstance(cls));
  if (cell == nullptr) return nullptr;
  cell->initWithFrame(frame);
  // recycle files the cell under this identifier later; without it the queue would not keep the
  // cell.
  cell->setReuseIdentifier(std::move(identifier));
  return cell;
}

Ref<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(Ref<NSIndexPath> path) {
  if (path == nullptr) return nullptr;
  // Brings visible_ in line with the current bounds first. During a layout pass this returns at
  // once, so a callback sees the cells placed so far. An item outside the bounds gives null.
  layoutItems();
  auto found = visible_.find(path->position());
  return found == visible_.end() ? nullptr : found->second;
}

Ref<NSIndexPath> UICollectionView::indexPathForCell(Ref<UICollectionViewCell> cell) {
  for (const auto& [position, each] : visible_) {
    if (each == cell) return NSIndexPath::withPosition(position);
  }
  return nullptr;
}

Ref<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) {
  loadIfNeeded();
  // The 1 by 1 rectangle only gathers candidates and can reach a neighbour: with items at x 0 to
  // 50 and 50 to 100, a point at 49.5 gives a rectangle up to 50.5. The exact test then picks the
  // first item; a point in a gap gives null.
  for (const auto& each : layout_->layoutAttributesForElementsInRect({point, {1, 1}})) {
    if (CGRectContainsPoint(each->frame(), point)) return each->indexPath();
  }
  return nullptr;
}

Ref<NSArray> UICollectionView::visibleCells() {
  layoutItems();
  std::vector<Ref<NSObject>> cells;
  for (const auto& [position, cell] : visible_) cells.push_back(cell);
  return NSArray::arrayWithObjects(cells);
}

Ref<NSArray> UICollectionView::indexPathsForVisibleItems() {
  layoutItems();
  std::vector<Ref<NSObject>> paths;
  for (const auto& [position, cell] : visible_)
    paths.push_back(NSIndexPath::withPosition(position));
  return NSArray::arrayWithObjects(paths);
}

void UICollectionView::reloadData() {
  loaded_ = false;
  // Loads and places cells before returning, except during a layout pass, where this call returns
  // at once and the cleared loaded_ waits for the next loadIfNeeded.
  layoutItems();
}

long UICollectionView::numberOfSections() {
  loadIfNeeded();
  return static_cast<long>(counts_.size());
}

long UICollectionView::numberOfItemsInSection(long section) {
  loadIfNeeded();
  if (section < 0 || section >= static_cast<long>(counts_.size())) return 0;
  return counts_[static_cast<std::size_t>(section)];
}

Ref<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItemAtIndexPath(
    Ref<NSIndexPath> path) {
  loadIfNeeded();
  return layout_->layoutAttributesForItemAtIndexPath(path);
}

void UICollectionView::scrollToItemAtIndexPath_atScrollPosition_animated(
    Ref<NSIndexPath> path, UICollectionViewScrollPosition position, bool animated) {
  Ref<UICollectionViewLayoutAttributes> place = layoutAttributesForItemAtIndexPath(path);
  if (place == nullptr) return;
  const CGRect item = place->frame();
  const CGRect visible = bounds();
  // Starts from the present offset, so an axis without a flag keeps its place. Where flags for one
  // axis are combined the last test wins, bottom over centre over top. For an item at y 500, 100
  // high, in a view 400 high, top gives 500, centre 550 - 200 = 350 and bottom 600 - 400 = 200.
  CGPoint offset = visible.origin;
  if (position & UICollectionViewScrollPositionTop) offset.y = item.origin.y;
  if (position & UICollectionViewScrollPositionCenteredVertically) {
    offset.y = CGRectGetMidY(item) - visible.size.height / 2;
  }
  if (position & UICollectionViewScrollPositionBottom) {
    offset.y = CGRectGetMaxY(item) - visible.size.height;
  }
  if (position & UICollectionViewScrollPositionLeft) offset.x = item.origin.x;
  if (position & UICollectionViewScrollPositionCenteredHorizontally) {
    offset.x = CGRectGetMidX(item) - visible.size.width / 2;
  }
  if (position & UICollectionViewScrollPositionRight) {
    offset.x = CGRectGetMaxX(item) - visible.size.width;
  }
  const CGPoint low = minimumContentOffset();
  const CGPoint high = maximumContentOffset();
  // Items near an end cannot always reach the requested place, so the offset is held within the
  // scroll limits. std::clamp needs low to be no greater than high on both axes.
  setContentOffset_animated(
      {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)}, animated);
}

void UICollectionView::performBatchUpdates_completion(const std::function<void()>& updates,
                                                      std::function<void(bool)> completion) {
  // Counts nested batches. An insertItemsAtIndexPaths inside updates raises the depth to 2 and
  // back to 1, so it only adds to pending_; the outermost call brings it to 0 and applies
  // everything at once.
  ++updateDepth_;
  if (updates) updates();
  if (--updateDepth_ == 0) {
    // pending_ is emptied before the update is applied, because applying calls the data source and
    // delegate, and a batch they start must not pick up these changes again.
    UIIndexPathUpdate update = std::exchange(pending_, {});
    applyUpdate(update);
  }
  if (!completion) return;
  // Queued rather than called, so the completion does not run inside this call.
  dispatch_async(dispatch_get_main_queue(),
                 [completion = std::move(completion)] { completion(true); });
}

void UICollectionView::insertItemsAtIndexPaths(Ref<NSArray> paths) {
  // Outside a batch this applies the insert before returning, so the data source must have its new
  // item already; inside one it only records it. Deletes and reloads work the same way.
  performBatchUpdates_completion(
      [&] { pending_.insertRows(UIIndexPathUpdate::positionsOf(paths)); }, nullptr);
}

void UICollectionView::deleteItemsAtIndexPaths(Ref<NSArray> paths) {
  performBatchUpdates_completion(
      [&] { pending_.deleteRows(UIIndexPathUpdate::positionsOf(paths)); }, nullptr);
}

void UICollectionView::reloadItemsAtIndexPaths(Ref<NSArray> paths) {
  performBatchUpdates_completion(
      [&] { pending_.reloadRows(UIIndexPathUpdate::positionsOf(paths)); }, nullptr);
}

void UICollectionView::selectItemAtIndexPath_animated_scrollPosition(
    Ref<NSIndexPath> path, bool, UICollectionViewScrollPosition position) {
  // contains checks against counts_, which must be loaded first. A null path clears the selection
  // and an unknown item changes nothing.
  loadIfNeeded();
  if (path == nullptr) {
    selection_.deselectAll();
    return;
  }
  if (!contains(path->position())) return;
  // No hooks are passed here, unlike in tapItemAtIndexPath, so the should-select question is not
  // put to the delegate.
  selection_.select(path->position(), allowsMultipleSelection_);
  if (position != UICollectionViewScrollPositionNone) {
    scrollToItemAtIndexPath_atScrollPosition_animated(path, position, false);
  }
}

void UICollectionView::deselectItemAtIndexPath_animated(Ref<NSIndexPath> path, bool) {
  if (path != nullptr) selection_.mark(path->position(), false);
}

Ref<NSArray> UICollectionView::indexPathsForSelectedItems() {
  return selection_.indexPaths(false);
}

bool UICollectionView::tapItemAtIndexPath(Ref<NSIndexPath> path) {
  loadIfNeeded();
  if (path == nullptr || !allowsSelection_ || !contains(path->position())) return false;
  // The delegate may still refuse through the hooks; true means only that the tap reached an
  // existing item while selection was allowed.
  selection_.tap(path->position(), allowsMultipleSelection_, selectionHooks());
  return true;
}

// Should-select and should-deselect questions: yes when the delegate does not ask them.
UIItemSelection::Hooks UICollectionView::selectionHooks() {
  // An empty optional refuses the change, and otherwise the same position comes back. The closures
  // hold a bare this and the selector's pointer, so the hooks must not outlive the view, and
  // selectors must be string literals or live as long.
  const auto ask = [this](const char* selector) {
    return [this, selector](Position position) -> std::optional<Position> {
      if (!UIDelegateAsk<bool>(delegate(), selector, me(), NSIndexPath::withPosition(position))
               .value_or(true)) {
        return std::nullopt;
      }
      return position;
    };
  };
  const auto tell = [this](const char* selector) {
    return [this, selector](Position position) {
      UIDelegateTell(delegate(), selector, me(), NSIndexPath::withPosition(position));
    };
  };
  return {ask("collectionView:shouldSelectItemAtIndexPath:"),
          ask("collectionView:shouldDeselectItemAtIndexPath:"),
          tell("collectionView:didSelectItemAtIndexPath:"),
          tell("collectionView:didDeselectItemAtIndexPath:")};
}

void UICollectionView::installTapRecognizer() {
  if (tap_ != nullptr) return;
  // Weak, because a strong capture would let the view's own tap handler keep the view alive. A tap
  // that hits no item passes a null path, which tapItemAtIndexPath turns down.
  WeakRef<UICollectionView> weak = me();
  tap_ = UIItemTap::install(me(), [weak](CGPoint point) {
    if (Ref<UICollectionView> view = weak.lock())
      view->tapItemAtIndexPath(view->indexPathForItemAtPoint(point));
  });
}

Ref<UICollectionView> UICollectionView::me() {
  return std::static_pointer_cast<UICollectionView>(self());
}

// Works in two stages: a full reload when loaded_ is false, then a new layout when the layout is
// invalid or the size changed. Scrolling moves only the bounds' origin, so it costs neither.
void UICollectionView::loadIfNeeded() {
  if (!loaded_) {
    // Set before the work, since recycleAll and count call the delegate and data source; if one of
    // them asks for numberOfSections, it must not start the reload again.
    loaded_ = true;
    recycleAll();
    selection_.forget();
    count();
    layout_->invalidateLayout();
  }
  if (bounds().size != laidOutSize_) layout_->invalidateLayout();
  if (layout_->isValid()) return;
  // Recorded before preparing, so that a layout asking for item counts meanwhile does not come
  // back here, find a changed size and invalidate itself again.
  laidOutSize_ = bounds().size;
  layout_->prepareIfNeeded();
  setContentSize(layout_->collectionViewContentSize());
}

// A source that does not answer gives one section with no items, and negative counts become 0.
// Each section may take only what is left of the total: after 4000000 items, a section claiming
// 300000 gets 194304. The total therefore never passes kMaxItems, and the upper bound given to
// std::clamp never falls below 0.
void UICollectionView::count() {
  const Ref<NSObject> source = dataSource();
  const long sections =
      std::clamp(UIDelegateAsk<long>(source, "numberOfSectionsInCollectionView:", me()).value_or(1),
                 0L, kMaxSections);
  counts_.clear();
  long total = 0;
  for (long section = 0; section < sections; ++section) {
    const long items = std::clamp(
        UIDelegateAsk<long>(source, "collectionView:numberOfItemsInSection:", me(), section)
            .value_or(0),
        0L, kMaxItems - total);
    total += items;
    counts_.push_back(items);
  }
}

// Brings the cells in line with the visible rect, as a table view does with its rows.
void UICollectionView::layoutItems() {
  // Data source and delegate are called during the pass and may ask for visible cells, which leads
  // back here. The inner call returns and leaves the outer one to finish, instead of changing
  // visible_ under it.
  if (layingOut_) return;
  layingOut_ = true;
  loadIfNeeded();
  std::map<Position, CGRect> wanted;
  for (const auto& each : layout_->layoutAttributesForElementsInRect(bounds())) {
    wanted[each->indexPath()->position()] = each->frame();
  }
  // The leaving cells are queued while they still count as visible, so that the queue has
  // room for a whole screen that scrolled away at once (else it dropped them and made anew).
  std::vector<std::pair<Position, Ref<UICollectionViewCell>>> leaving;
  // Gathered into a separate list because recycle calls the delegate, and visible_ is not being
  // walked at that time.
  for (const auto& each : visible_) {
    if (!wanted.contains(each.first)) leaving.push_back(each);
  }
  for (const auto& [position, cell] : leaving) recycle(position, cell);
  for (const auto& each : leaving) visible_.erase(each.first);
  for (const auto& [position, frame] : wanted) {
    auto found = visible_.find(position);
    // A cell already on screen is kept and only resized; the data source is asked only for
    // positions that have none.
    Ref<UICollectionViewCell> cell =
        found != visible_.end() ? found->second : cellFromDataSource(position);
    cell->resize(frame);
  }
  layingOut_ = false;
}

void UICollectionView::recycle(Position position, const Ref<UICollectionViewCell>& cell) {
  cell->removeFromSuperview();
  // Room for twice the visible cells, but at least 16: 5 visible give 16, 12 give 24. The caller
  // takes the cell out of visible_, and must do so after this call for the size to include it.
  queue_.enqueue(cell->reuseIdentifier(), cell, std::max(kMinReuseLimit, 2 * visible_.size()));
  UIDelegateTell(delegate(), "collectionView:didEndDisplayingCell:forItemAtIndexPath:", me(), cell,
                 NSIndexPath::withPosition(position));
}

void UICollectionView::recycleAll() {
  // Walks a copy, since recycle tells the delegate, whose calls back into the view can change
  // visible_.
  const auto cells = visible_;
  for (const auto& [position, cell] : cells) recycle(position, cell);
  visible_.clear();
}

Ref<UICollectionViewCell> UICollectionView::cellFromDataSource(Position position) {
  Ref<NSIndexPath> path = NSIndexPath::withPosition(position);
  Ref<UICollectionViewCell> cell =
      UIDelegateAsk<Ref<UICollectionViewCell>>(dataSource(),
                                               "collectionView:cellForItemAtIndexPath:", me(), path)
          .value_or(nullptr);
  // A view has one superview and one frame, so a cell returned for a second position would vanish
  // from its first. A blank cell stands in for it, as for a null answer, and each wanted position
  // still gets a cell.
  const bool shownElsewhere =
      std::ranges::any_of(visible_, [&cell](const auto& entry) { return entry.second == cell; });
  if (cell == nullptr || shownElsewhere) {
    std::fprintf(stderr, "UICollectionView: no usable cell for item %ld of section %ld\n",
                 position.row, position.section);
    cell = objc_new<UICollectionViewCell>();
  }
  // A reused cell can carry the mark of its former item, so the state is set either way, before
  // the delegate hears of the cell.
  cell->setSelected(selection_.contains(position));
  addSubview(cell);
  // Entered before the delegate is told, so that cellForItemAtIndexPath called from there finds
  // the cell.
  visible_[position] = cell;
  UIDelegateTell(delegate(), "collectionView:willDisplayCell:forItemAtIndexPath:", me(), cell,
                 path);
  return cell;
}

// Reads counts_ as it stands, so callers load first. With 3 items in a section, rows 0 to 2 are in
// range.
bool UICollectionView::contains(Position position) const {
  return position.section >= 0 && position.section < static_cast<long>(counts_.size()) &&
         position.row >= 0 && position.row < counts_[static_cast<std::size_t>(position.section)];
}

void UICollectionView::applyUpdate(const UIIndexPathUpdate& update) {
  if (!loaded_) {
    // The first load reads the counts as they are after the change, so there is nothing to move
    // and the update can be dropped.
    layoutItems();
    return;
  }
  // The old counts are kept because fits needs both sides, and count overwrites counts_.
  const std::vector<long> before = counts_;
  count();
  layout_->invalidateLayout();
  if (!update.fits(before, counts_)) {
    std::fprintf(stderr, "UICollectionView: item counts do not match the update; reloading\n");
    // A full reload gives up the cells' places and the selection, but leaves the view agreeing
    // with the data source.
    reloadData();
    return;
  }
  // Moves the visible cells to their new positions before layoutItems compares visible_ with the
  // wanted positions; cells handed to the callback go to the reuse queue.
  update.remapCells<UICollectionViewCell>(
      visible_, [this](Position position, const Ref<UICollectionViewCell>& cell) {
        recycle(position, cell);
      });
  // Must come before layoutItems, because cellFromDataSource looks up new positions in the
  // selection.
  selection_.remap(update);
  layoutItems();
}

// Touches only a cell on screen; for other items cellFromDataSource sets the mark when they come
// into view.
void UICollectionView::showSelected(Position position, bool selected) {
  auto found = visible_.find(position);
  if (found != visible_.end()) found->second->setSelected(selected);
}
