// A ready-made comment view: timed text cells fly from the right edge to the left across it.
// Its data source gives the play time comments are timed against, the width of a comment and
// the cell that shows it (a reusable cell, as tables have); its delegate hears when the view
// is prepared. A comment whose time has come takes the first lane (from the top) whose last
// comment has fully entered the view; with no lane free it waits, in time order, in a queue
// that drops its oldest entry when full. The display link runs only while a comment is on
// screen or waiting. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/uikit/CADisplayLink.h"
#include "platform/uikit/DanmakuCell.h"
#include "platform/uikit/DanmakuModel.h"

class DanmakuView;

class DanmakuViewDataSource {
 public:
  virtual ~DanmakuViewDataSource() = default;
  virtual double playTimeWithDanmakuView(DanmakuView& view) = 0;
  virtual double danmakuView_widthForDanmaku(DanmakuView& view,
                                             const Ref<DanmakuModel>& danmaku) = 0;
  virtual Ref<DanmakuCell> danmakuView_cellForDanmaku(DanmakuView& view,
                                                      const Ref<DanmakuModel>& danmaku) = 0;
};

class DanmakuViewDelegate {
 public:
  virtual ~DanmakuViewDelegate() = default;
  virtual void prepareCompletedWithDanmakuView(DanmakuView& view) = 0;
};

struct DanmakuConfiguration {
  long mode = 0;             // 0: timed against the data source's play time
  double laneHeight = 28;    // points
  double flightSeconds = 5;  // from entering at the right to leaving at the left
  double laneGap = 10;       // points between one comment and the next in its lane
  std::size_t maxWaiting = 500;
};

class DanmakuView : public UIView {
  OBJC_CLASS(DanmakuView, UIView);

  using CellFactory = std::function<Ref<DanmakuCell>()>;

  Ref<DanmakuView> initWithFrame_configuration(CGRect frame, DanmakuConfiguration configuration);
  ~DanmakuView() override;

  // Both are held weakly and must implement the interfaces above.
  void setDataSource(const Ref<NSObject>& source);
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  void registerClass_forCellReuseIdentifier(CellFactory factory, const std::string& identifier);
  // A cell from the identifier's pool, made ready for reuse, or a new one; null for an
  // identifier never registered.
  Ref<DanmakuCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

  // Takes the comments to come; with none it is prepared (and says so) before returning.
  void prepareDanmakus(std::vector<Ref<DanmakuModel>> danmakus);
  bool isPrepared() const { return prepared_; }
  void play();
  // Stops and clears the screen and the queue.
  void stop();
  bool isPlaying() const { return playing_; }
  // Queues one comment; `forceRender` lets it in even when it is behind the play time.
  void sendDanmaku_forceRender(Ref<DanmakuModel> danmaku, bool forceRender);
  // Whether a comment of this time would stay in the queue (a full queue keeps the newest),
  // asked before building one that would be dropped at once. A comment sorts after those of
  // its own time, so only one older than the oldest of a full queue would be the one dropped.
  // Inline: it is asked for every comment sent.
  bool queueKeepsDanmakuAtTime(double time) const {
    if (waiting_.size() < configuration_.maxWaiting) return true;
    return configuration_.maxWaiting > 0 && waiting_.front()->time() <= time;
  }
  // When a comment of this time would push the oldest out of a full queue, takes that one out
  // now, so that its sender may refill it instead of building another; null otherwise.
  Ref<DanmakuModel> takeDanmakuDisplacedAtTime(double time);

  std::size_t shownCount() const { return shown_.size(); }
  std::size_t waitingCount() const { return waiting_.size(); }
  // Waiting comments in time order.
  const std::deque<Ref<DanmakuModel>>& waiting() const { return waiting_; }
  std::size_t cellCount() const;
  bool linkRunning() const { return link_ != nullptr; }
  // One step of the display link: moves, retires and launches comments.
  void step();

 private:
  using CellPool = std::vector<Ref<DanmakuCell>>;
  struct Shown {
    Ref<DanmakuCell> cell;
    Ref<CALayer> layer;        // the cell's, held here so moving it needs no reference counting
    CellPool* pool = nullptr;  // where the cell goes back to when it leaves
    std::size_t lane = 0;
    double width = 0;
    double x = 0;  // the cell's left edge, kept here: reading a view's frame back is costly
  };

  void updateLink();
  long freeLane();
  void launch(const Ref<DanmakuModel>& danmaku, std::size_t lane, DanmakuViewDataSource& source);
  std::size_t indexForOrder(long order) const;
  std::size_t laneCount() const;

  DanmakuConfiguration configuration_;
  WeakRef<NSObject> dataSource_;
  // The data source's interface, found once: a cross-cast at every frame is costly. Used only
  // while dataSource_ can be locked, which keeps its object alive.
  DanmakuViewDataSource* dataSourceInterface_ = nullptr;
  WeakRef<NSObject> delegate_;
  std::map<std::string, CellFactory> factories_;
  // Pools are never removed, so a cell's pool is found once, when the cell is made.
  std::map<std::string, CellPool> pools_;
  std::map<const DanmakuCell*, CellPool*> poolOfCell_;
  std::deque<Ref<DanmakuModel>> waiting_;
  std::vector<Shown> shown_;
  std::vector<char> busyLanes_;  // freeLane's, kept: it is asked every frame a comment waits
  Ref<CADisplayLink> link_;
  double lastStep_ = 0;
  bool prepared_ = false;
  bool playing_ = false;
};
