/*
 * Runs comments from a time-ordered queue onto lanes and off the left edge. Sending fills
 * waiting_; each step moves what is in shown_, retires what has left, then launches the due
 * comments into free lanes through the data source. Cells circulate: dequeued from a pool, held by
 * shown_ in flight, and pushed back to the same pool on leaving or on stop. Whatever changes
 * playing_, shown_ or waiting_ ends in updateLink, which starts or drops the display link to
 * match.
 */
#include "platform/uikit/DanmakuView.h"

#include <algorithm>

#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(DanmakuView) {}

Ref<DanmakuView> DanmakuView::initWithFrame_configuration(CGRect frame,
                                                          DanmakuConfiguration configuration) {
  UIView::initWithFrame(frame);
  configuration_ = configuration;
  // Lane height and flight time are divisors in laneCount and step, so neither may be zero or
  // negative.
  configuration_.laneHeight = std::max(1.0, configuration_.laneHeight);
  configuration_.flightSeconds = std::max(0.1, configuration_.flightSeconds);
  return std::static_pointer_cast<DanmakuView>(shared_from_this());
}

DanmakuView::~DanmakuView() {
  // The link's block holds the view weakly, so the link does not end with the view by itself.
  if (link_ != nullptr) link_->invalidate();
}

void DanmakuView::setDataSource(const Ref<NSObject>& source) {
  dataSource_ = source;
  // Null when the source does not implement the interface; step then still moves comments but
  // launches none.
  dataSourceInterface_ = dynamic_cast<DanmakuViewDataSource*>(source.get());
}

void DanmakuView::registerClass_forCellReuseIdentifier(CellFactory factory,
                                                       const std::string& identifier) {
  factories_[identifier] = std::move(factory);
}

Ref<DanmakuCell> DanmakuView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  // The lookup creates an empty pool when there is none. Map nodes do not move, so the pointers to
  // pools kept in poolOfCell_ and Shown stay valid as others are added.
  CellPool& pool = pools_[identifier];
  if (!pool.empty()) {
    Ref<DanmakuCell> cell = std::move(pool.back());
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  const auto factory = factories_.find(identifier);
  if (factory == factories_.end() || !factory->second) return nullptr;
  Ref<DanmakuCell> cell = factory->second();
  if (cell != nullptr) poolOfCell_[cell.get()] = &pool;
  return cell;
}

// Counts cells on screen and in pools; one dequeued but not yet launched is in neither.
std::size_t DanmakuView::cellCount() const {
  std::size_t count = shown_.size();
  for (const auto& [identifier, pool] : pools_) count += pool.size();
  return count;
}

void DanmakuView::prepareDanmakus(std::vector<Ref<DanmakuModel>> danmakus) {
  for (Ref<DanmakuModel>& danmaku : danmakus) {
    if (danmaku != nullptr) sendDanmaku_forceRender(std::move(danmaku), false);
  }
  // Set before the delegate is told, so isPrepared already answers true inside its callback.
  prepared_ = true;
  if (const Ref<NSObject> strong = delegate_.lock()) {
    if (auto* delegate = dynamic_cast<DanmakuViewDelegate*>(strong.get())) {
      delegate->prepareCompletedWithDanmakuView(*this);
    }
  }
}

void DanmakuView::play() {
  playing_ = true;
  updateLink();
}

void DanmakuView::stop() {
  playing_ = false;
  for (Shown& shown : shown_) {
    shown.cell->removeFromSuperview();
    // The cell must leave its superview before it is pooled, as this line moves the reference out.
    shown.pool->push_back(std::move(shown.cell));
  }
  shown_.clear();
  waiting_.clear();
  updateLink();
}

void DanmakuView::sendDanmaku_forceRender(Ref<DanmakuModel> danmaku, bool forceRender) {
  if (danmaku == nullptr || danmaku->type() != 0) return;
  (void)forceRender;  // every queued comment is shown however late: the queue is bounded
  if (!queueKeepsDanmakuAtTime(danmaku->time())) return;
  // Comments mostly arrive in time order: those go to the back without a search.
  if (waiting_.empty() || waiting_.back()->time() <= danmaku->time()) {
    waiting_.push_back(std::move(danmaku));
  } else {
    // The upper bound puts a comment after those of its own time: a 3 sent into 1, 3, 3, 5 goes
    // just before the 5.
    const auto at = std::upper_bound(waiting_.begin(), waiting_.end(), danmaku,
                                     [](const Ref<DanmakuModel>& a, const Ref<DanmakuModel>& b) {
                                       return a->time() < b->time();
                                     });
    waiting_.insert(at, std::move(danmaku));
  }
  while (waiting_.size() > configuration_.maxWaiting) waiting_.pop_front();
  updateLink();
}

Ref<DanmakuModel> DanmakuView::takeDanmakuDisplacedAtTime(double time) {
  // With a limit of 0 the second test answers false, so the front of an empty queue is not read.
  if (waiting_.size() < configuration_.maxWaiting || !queueKeepsDanmakuAtTime(time)) return nullptr;
  Ref<DanmakuModel> oldest = std::move(waiting_.front());
  waiting_.pop_front();
  return oldest;
}

void DanmakuView::updateLink() {
  const bool wanted = playing_ && (!shown_.empty() || !waiting_.empty());
  if (wanted && link_ == nullptr) {
    // The view owns the link and the link owns the block, so a strong reference here would keep
    // the view alive in a cycle.
    WeakRef<DanmakuView> weak = std::static_pointer_cast<DanmakuView>(shared_from_this());
    link_ = CADisplayLink::displayLinkWithBlock([weak](const Ref<CADisplayLink>&) {
      if (const Ref<DanmakuView> view = weak.lock()) view->step();
    });
    link_->addToRunLoop_forMode(nullptr, "NSRunLoopCommonModes");
    // Time spent without a link does not count as flight; otherwise the first step would make
    // comments jump.
    lastStep_ = RunLoopClock::now();
  } else if (!wanted && link_ != nullptr) {
    link_->invalidate();
    link_ = nullptr;
  }
}

std::size_t DanmakuView::laneCount() const {
  // A view lower than one lane still gets one; a height of 100 with lanes of 28 gives 3.
  return std::max<std::size_t>(
      1, static_cast<std::size_t>(bounds().size.height / configuration_.laneHeight));
}

long DanmakuView::freeLane() {
  const double width = bounds().size.width;
  busyLanes_.assign(laneCount(), 0);
  for (const Shown& shown : shown_) {
    // A lane is busy until its comment and the gap are inside the right edge. In a 320 point view
    // with a gap of 10, a comment 60 wide frees its lane once x is 250 or less.
    if (shown.x + shown.width + configuration_.laneGap > width) busyLanes_[shown.lane] = 1;
  }
  const auto lane = std::find(busyLanes_.begin(), busyLanes_.end(), 0);
  return lane == busyLanes_.end() ? -1 : static_cast<long>(lane - busyLanes_.begin());
}

void DanmakuView::step() {
  // Held for the whole step, so the raw interface pointer stays valid through the calls below.
  const Ref<NSObject> strong = dataSource_.lock();
  DanmakuViewDataSource* source = strong != nullptr ? dataSourceInterface_ : nullptr;
  const double now = RunLoopClock::now();
  const double elapsed = std::max(0.0, now - lastStep_);
  lastStep_ = now;
  const double width = bounds().size.width;
  std::size_t kept = 0;
  for (Shown& shown : shown_) {
    // Every comment crosses in the same time, so wider ones fly faster: 80 points wide in a 320
    // point view over 5 seconds moves at 80 points a second.
    const double speed = (width + shown.width) / configuration_.flightSeconds;
    shown.x -= speed * elapsed;
    if (shown.x + shown.width < 0) {
      shown.cell->removeFromSuperview();
      shown.pool->push_back(std::move(shown.cell));
      continue;
    }
    // Only the position changes in flight (the size was set at launch), and never inside an
    // animation: the layer takes it directly, without the view's animatable-key lookup.
    shown.layer->setPosition(
        {shown.x + shown.width / 2, static_cast<double>(shown.lane) * configuration_.laneHeight +
                                        configuration_.laneHeight / 2});
    // Survivors close up in place over the retired entries, keeping their order; the test avoids
    // moving an entry onto itself.
    if (&shown_[kept] != &shown) shown_[kept] = std::move(shown);
    ++kept;
  }
  // Must come before launching, which appends to shown_.
  shown_.resize(kept);
  if (source != nullptr && playing_) {
    const double playTime = source->playTimeWithDanmakuView(*this);
    // Lanes are looked up again for each launch, since a comment just launched makes its lane
    // busy. With none free, the rest wait for a later step.
    while (!waiting_.empty() && waiting_.front()->time() <= playTime) {
      const long lane = freeLane();
      if (lane < 0) break;
      // A copy, so the comment stays alive after it leaves the queue.
      const Ref<DanmakuModel> next = waiting_.front();
      waiting_.pop_front();
      launch(next, static_cast<std::size_t>(lane), *source);
    }
  }
  updateLink();
}

void DanmakuView::launch(const Ref<DanmakuModel>& danmaku, std::size_t lane,
                         DanmakuViewDataSource& source) {
  const Ref<DanmakuCell> cell = source.danmakuView_cellForDanmaku(*this, danmaku);
  // Without a cell the comment is dropped, as it has already left the queue, and its lane stays
  // free.
  if (cell == nullptr) return;
  const double width = std::max(0.0, source.danmakuView_widthForDanmaku(*this, danmaku));
  cell->setFrame({{bounds().size.width, lane * configuration_.laneHeight},
                  {width, configuration_.laneHeight}});
  // The order is read only here, so the data source has to set it before returning the cell.
  insertSubview_atIndex(cell, static_cast<long>(indexForOrder(cell->zIndex())));
  // A cell the data source made itself goes to the pool without an identifier.
  const auto pool = poolOfCell_.find(cell.get());
  shown_.push_back({cell, cell->layer(),
                    pool == poolOfCell_.end() ? &pools_[std::string()] : pool->second, lane, width,
                    bounds().size.width});
}

// Higher orders draw on top: a cell goes before the first cell of a higher order, after every
// other sibling. Cells only ever enter here, so they stand in order, and the cells of higher
// orders are the last ones: found from the end, usually at once, instead of passing every
// comment on screen at each launch.
std::size_t DanmakuView::indexForOrder(long order) const {
  // With siblings of order 0, 0, 5, a new cell of order 3 gets index 2: the 5 moves the index
  // down, then the 0 ends the search.
  const std::vector<Ref<UIView>>& siblings = subviews();
  std::size_t index = siblings.size();
  for (std::size_t at = siblings.size(); at > 0; --at) {
    const auto* other = dynamic_cast<const DanmakuCell*>(siblings[at - 1].get());
    // Siblings that are not comment cells have no order and leave the index as it is.
    if (other == nullptr) continue;
    if (other->zIndex() <= order) break;
    index = at - 1;
  }
  return index;
}
