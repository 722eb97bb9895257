// A table view scrolled from top to bottom a frame at a time, as a fling at about 1,000 points
// a second runs at 60 frames a second: the time each frame takes (mean and worst), and the
// peak memory above the start, for 10,000 rows beside 100 rows. Only visible cells exist, so
// the long table should cost about what the short one does. Each frame runs under its own
// autorelease pool, as each run-loop turn does on the device: without one, every cell handed
// back through the runtime stayed parked in the pool until the end, and the peak grew with the
// number of rows.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/objc/AutoreleasePool.h"
#include "platform/uikit/UITableView.h"

namespace {

class BenchRowCell : public UITableViewCell {
  OBJC_CLASS(BenchRowCell, UITableViewCell);

  std::string text;
};

// Rows made on demand from their index, as an application's model answers them.
class BenchRowSource : public NSObject {
  OBJC_CLASS(BenchRowSource, NSObject);

  long tableView_numberOfRowsInSection(Ref<UITableView>, long) { return rows; }
  Ref<UITableViewCell> tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                       Ref<NSIndexPath> path) {
    auto cell = std::static_pointer_cast<BenchRowCell>(
        table->dequeueReusableCellWithIdentifier_forIndexPath("row", path));
    cell->text = "Row " + std::to_string(path->row());
    return cell;
  }

  long rows = 0;
};

}  // namespace

OBJC_IMPLEMENT(BenchRowCell) {}

OBJC_IMPLEMENT(BenchRowSource) {
  using S = BenchRowSource;
  builder.method<&S::tableView_numberOfRowsInSection>("tableView:numberOfRowsInSection:")
      .method<&S::tableView_cellForRowAtIndexPath>("tableView:cellForRowAtIndexPath:");
}

namespace {

constexpr double kStep = 1000.0 / 60;  // points a frame

struct Run {
  double meanMicros = 0;
  double worstMicros = 0;
  long peakKilobytes = 0;
  long frames = 0;
};

Run scroll(long rows) {
  Run run;
  const long base = kilobytes("VmRSS:");
  resetPeakMemory();
  {
    auto source = objc_new<BenchRowSource>();
    source->rows = rows;
    auto table = objc_new<UITableView>();
    table->initWithFrame(CGRectMake(0, 0, 390, 844));
    table->registerClass_forCellReuseIdentifier(BenchRowCell::class_(), "row");
    table->setDataSource(source);
    table->reloadData();
    const double bottom = table->maximumContentOffset().y;
    double total = 0;
    for (double y = 0; y < bottom + kStep; y += kStep) {
      const double frame = millis([&] {
        AutoreleasePool pool;
        table->setContentOffset({0, std::min(y, bottom)});
      });
      total += frame;
      run.worstMicros = std::max(run.worstMicros, frame * 1000);
      ++run.frames;
    }
    run.meanMicros = total * 1000 / static_cast<double>(run.frames);
    run.peakKilobytes = kilobytes("VmHWM:") - base;
  }
  return run;
}

void report(long rows, const Run& run) {
  std::printf(
      "table of %6ld rows: %6ld frames, %7.2f us a frame (worst %7.1f us), peak %5ld kB over the "
      "start\n",
      rows, run.frames, run.meanMicros, run.worstMicros, run.peakKilobytes);
}

}  // namespace

int main() {
  NSRunLoop::main().bindToCurrentThread();
  scroll(100);  // warm up: first-use costs (class registration, allocator pools) land here
  const Run shortTable = scroll(100);
  const Run longTable = scroll(10'000);
  report(100, shortTable);
  report(10'000, longTable);
  const long processShort = kilobytes("VmRSS:");
  std::printf(
      "time a frame 10,000 / 100 rows: %.2fx; peak over the start %.2fx; process resident %ld kB\n",
      longTable.meanMicros / shortTable.meanMicros,
      static_cast<double>(longTable.peakKilobytes) /
          static_cast<double>(std::max(1L, shortTable.peakKilobytes)),
      processShort);
  BenchReport::ratio("table scroll, time a frame, 10,000 vs 100 rows", longTable.meanMicros,
                     shortTable.meanMicros, "us", 1.2);
  BenchReport::ratio("table scroll, peak memory, 10,000 vs 100 rows",
                     static_cast<double>(longTable.peakKilobytes),
                     static_cast<double>(std::max(1L, shortTable.peakKilobytes)), "kB", 1.2);
  return 0;
}
