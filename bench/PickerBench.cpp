// The list picker of `showPicker:` with three columns of 100,000 rows, from the page's call to
// a rendered picture of the screen (the sheet slid in), beside the same picker with 10 rows a
// column. The wheels make views only for the rows they show and reuse them, so the long lists
// should cost about what the short ones do: the data is held, never walked row by row. Each
// figure is the median of alternating rounds in the main thread's CPU time (the work is all
// on that thread, and a shared machine's other processes do not count). Also: the row views
// alive with the long lists, and the resident growth they leave.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/MVRCore.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/AutoreleasePool.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewRenderer.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/ui/NXNativeUI.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::ordered_json;

constexpr long kLongRows = 100'000;
constexpr long kShortRows = 10;
constexpr long kColumns = 3;
constexpr int kRounds = 9;
constexpr double kSlide = 0.5;  // seconds of the virtual clock: past the sheet's 0.35 s slide

Json pickerArguments(long rows) {
  Json range = Json::array();
  for (long c = 0; c < kColumns; ++c) {
    Json column = Json::array();
    for (long r = 0; r < rows; ++r) column.push_back("Row " + std::to_string(r));
    range.push_back(std::move(column));
  }
  return Json::array({Json{{"range", std::move(range)}, {"value", {rows / 2, 0, rows - 1}}},
                      "cancel", "ok", "change"});
}

long viewsUnder(const Ref<UIView>& view) {
  long count = 0;
  for (const Ref<UIView>& child : view->subviews()) count += 1 + viewsUnder(child);
  return count;
}

class Bench {
 public:
  Bench() {
    NSRunLoop::main().bindToCurrentThread();
    RunLoopClock::useVirtual();
    std::string pattern = (fs::temp_directory_path() / "orvo-picker-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
    sandbox_ = pattern;
    auto info = MVRAppInfo::make("PickerBench", "", sandbox_.string());
    context_ = MVRAppContext::make(info, Json{{"NativeUI", "NXNativeUI"}}, Json::object());
    MVRCore::Instance()->setCurrentApp(context_);
    screen_ = objc_new<UIWindow>();
    screen_->setFrame(CGRectMake(0, 0, 390, 844));
    root_ = objc_new<UIViewController>();
    screen_->setRootViewController(root_);
    screen_->makeKeyAndVisible();
    context_->appWindow()->setContainerView(root_->view());
    frame_ = context_->appWindow()->openFrame("main", "main", "");
    context_->appWindow()->showFrame(frame_);
  }
  ~Bench() {
    context_->appWindow()->closeAll();
    NSRunLoop::main().runUntilIdle();
    MVRCore::destoryEngine();
    std::error_code ignored;
    fs::remove_all(sandbox_, ignored);
  }

  // CPU ms from the call to the rendered screen; the sheet is taken away afterwards.
  double showAndRender(long rows) {
    Json arguments = pickerArguments(rows);
    const double ms = threadCpuMillis([&] {
      AutoreleasePool pool;
      MVRPluginDispatcher::exec(frame_, "NativeUI", "showPicker", std::move(arguments));
      NSRunLoop::main().runFor(kSlide);
      if (UIViewRenderer::imageOfScreen() == nullptr) std::exit(1);
    });
    liveRowViews_ = rowViews();
    dismiss();
    return ms;
  }
  long liveRowViews() const { return liveRowViews_; }

 private:
  NXNativeUI& plugin() {
    return dynamic_cast<NXNativeUI&>(*MVRPluginDispatcher::pluginFor(frame_, "NativeUI"));
  }
  long rowViews() {
    Ref<ZVNXPickerView> sheet = plugin().listPicker();
    return sheet == nullptr ? 0 : viewsUnder(sheet->picker());
  }
  void dismiss() {
    if (Ref<ZVNXPickerView> sheet = plugin().listPicker()) sheet->cancelTapped();
    NSRunLoop::main().runFor(kSlide);
  }

  fs::path sandbox_;
  Ref<MVRAppContext> context_;
  Ref<UIWindow> screen_;
  Ref<UIViewController> root_;
  Ref<MVRCoreAppFrame> frame_;
  long liveRowViews_ = 0;
};

}  // namespace

int main() {
  Bench bench;
  bench.showAndRender(kShortRows);  // warm up: first-use costs land here
  const long base = kilobytes("VmRSS:");
  std::vector<double> longTimes;
  std::vector<double> shortTimes;
  long shortViews = 0;
  for (int round = 0; round < kRounds; ++round) {
    longTimes.push_back(bench.showAndRender(kLongRows));
    const long longViews = bench.liveRowViews();
    shortTimes.push_back(bench.showAndRender(kShortRows));
    shortViews = bench.liveRowViews();
    if (round == 0)
      std::printf("row views alive: %ld (long lists), %ld (short)\n", longViews, shortViews);
  }
  const double longMs = median(longTimes);
  const double shortMs = median(shortTimes);
  const long growth = kilobytes("VmRSS:") - base;
  std::printf("3 x %ld rows: %.2f ms; 3 x %ld rows: %.2f ms; %.2fx; resident growth %ld kB\n",
              kLongRows, longMs, kShortRows, shortMs, longMs / shortMs, growth);
  BenchReport::ratio("list picker 3 x 100k rows vs 3 x 10, showPicker: to snapshot", longMs,
                     shortMs, "ms", 1.2);
  bench.showAndRender(kLongRows);
  // The wheels show the selected row and its neighbours; the short lists show as many.
  BenchReport::atMost("list picker 3 x 100k rows: live row views", bench.liveRowViews(), "views",
                      static_cast<double>(shortViews));
  BenchReport::info("list picker: resident growth over the process's resident", growth, base, "kB");
  return 0;
}
