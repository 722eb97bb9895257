// The comment layer beside a plain greedy lane assignment: 10,000 comments of varied length,
// 100 every 0.1 s, over a 1280x720 player, through the player's comment manager (views,
// reusable cells, labels, the display link on the virtual clock) and through the baseline
// (the same lanes, queue and timing as plain numbers, widths measured by the same Pango text
// layout, no views). Also the time per displayed frame while 100 or more comments fly, and
// the cells made against the most shown at once.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/graphics/TextLayout.h"
#include "plugins/media/video/H5DanmakuManager.h"

namespace {

constexpr int kComments = 10'000;
constexpr int kRounds = 5;
constexpr int kPerBurst = 100;
constexpr double kBurstSeconds = 0.1;
constexpr double kTailSeconds = 8;  // after the last burst, until the screen is empty
constexpr double kFrameSeconds = 1.0 / 60;
constexpr CGSize kPlayer = {1280, 720};

std::string commentText(int index) {
  static const char* const kWords[] = {
      "nice",  "wow",         "again!", "that shot", "lol",
      "first", "what a save", "encore", "haha",      "who else is here"};
  std::string text = kWords[index % 10];
  for (int extra = 0; extra < index % 4; ++extra)
    text += std::string(" ") + kWords[(index + extra) % 10];
  return text + " #" + std::to_string(index);
}

struct Outcome {
  double millis = 0;
  std::size_t mostShown = 0;
  std::size_t cells = 0;
  double busyFrameMillis = 0;  // mean per frame while 100 or more were shown
};

// Timing every frame reads the clock twice a frame, which the baseline's single timer does
// not pay: the ratio is taken from runs timed whole, the time per frame from a run of its own.
Outcome throughTheManager(bool timeEachFrame) {
  RunLoopClock::useVirtual();
  const Ref<UIView> player = objc_new<UIView>();
  player->initWithFrame({{0, 0}, kPlayer});
  const Ref<H5DanmakuManager> manager = objc_new<H5DanmakuManager>()->initWithView(player);
  manager->prepareDanmakus();
  manager->play();
  const Ref<DanmakuView> view = manager->danmakuView();
  Outcome outcome;
  double busyMillis = 0;
  double busyFrames = 0;
  const auto runFrame = [&] {
    if (!timeEachFrame) {
      NSRunLoop::main().runFor(kFrameSeconds);
      outcome.mostShown = std::max(outcome.mostShown, view->shownCount());
      return;
    }
    const std::size_t before = view->shownCount();
    const double spent = millis([&] { NSRunLoop::main().runFor(kFrameSeconds); });
    outcome.mostShown = std::max(outcome.mostShown, view->shownCount());
    if (std::min(before, view->shownCount()) >= 100) {
      busyMillis += spent;
      ++busyFrames;
    }
  };
  // Frame by frame, so that the most shown is seen.
  const auto runSlice = [&](double seconds) {
    for (double t = 0; t + kFrameSeconds / 2 < seconds; t += kFrameSeconds) runFrame();
  };
  const Ref<UIColor> white = UIColor::whiteColor();
  outcome.millis = millis([&] {
    for (int sent = 0; sent < kComments; sent += kPerBurst) {
      for (int i = sent; i < sent + kPerBurst; ++i) {
        manager->sendDanmaku_withColor(commentText(i), white);
      }
      runSlice(kBurstSeconds);
    }
    for (double t = 0; t < kTailSeconds; t += kBurstSeconds) runSlice(kBurstSeconds);
  });
  outcome.cells = view->cellCount();
  outcome.busyFrameMillis = busyFrames > 0 ? busyMillis / busyFrames : 0;
  manager->destroy();
  RunLoopClock::useReal();
  return outcome;
}

// The same lanes and rules with plain numbers, frame by frame.
// The 0.5 s entry delay is the span of a full queue (500 comments at 1,000 a second), so a
// comment falls due at the very instant the next burst pushes it out. Here a frame's burst
// arrives before the launches, so comments launch only in the frames where rounding puts a
// burst one frame late (~371 a run); the player's clock tick and display link run before the
// next burst is sent and launch what is due at each tick (~417 a run). The lane rule is the
// same on both sides: the difference is which of two events at one instant comes first.
double greedyBaseline() {
  struct Flying {
    double x, width;
    std::size_t lane;
  };
  struct Waiting {
    double time;
    std::string text;
  };
  const DanmakuConfiguration config;
  const auto lanes = static_cast<std::size_t>(kPlayer.height / config.laneHeight);
  TextStyle style;
  style.font = UIFont::systemFontOfSize(H5DanmakuManager::kFontSize);
  return millis([&] {
    std::vector<Flying> flying;
    std::deque<Waiting> waiting;
    std::vector<bool> busy(lanes);
    int sent = 0;
    const int frames = static_cast<int>(
        std::ceil((kComments / kPerBurst * kBurstSeconds + kTailSeconds) / kFrameSeconds));
    for (int frame = 0; frame < frames; ++frame) {
      const double now = frame * kFrameSeconds;
      while (sent < kComments && sent / kPerBurst * kBurstSeconds <= now) {
        waiting.push_back({now + 0.5, commentText(sent++)});
        if (waiting.size() > config.maxWaiting) waiting.pop_front();
      }
      std::erase_if(flying, [&](Flying& f) {
        f.x -= (kPlayer.width + f.width) / config.flightSeconds * kFrameSeconds;
        return f.x + f.width < 0;
      });
      while (!waiting.empty() && waiting.front().time <= now) {
        std::fill(busy.begin(), busy.end(), false);
        for (const Flying& f : flying) {
          if (f.x + f.width + config.laneGap > kPlayer.width) busy[f.lane] = true;
        }
        const auto lane = std::find(busy.begin(), busy.end(), false);
        if (lane == busy.end()) break;
        const double width =
            TextLayout::sizeThatFits(waiting.front().text, style, {1e6, 1e6}).width + 1;
        flying.push_back({kPlayer.width, width, static_cast<std::size_t>(lane - busy.begin())});
        waiting.pop_front();
      }
    }
  });
}

}  // namespace

int main() {
  NSRunLoop::main().bindToCurrentThread();
  // Both sides warmed by a first run (fonts, Pango's caches, the allocator), then alternated
  // so that a shared machine's slow moments fall on both.
  greedyBaseline();
  const Outcome framed = throughTheManager(true);
  Outcome ours;
  std::vector<double> oursMillis;
  std::vector<double> baselineMillis;
  for (int round = 0; round < kRounds; ++round) {
    ours = throughTheManager(false);
    oursMillis.push_back(ours.millis);
    baselineMillis.push_back(greedyBaseline());
  }
  BenchReport::ratio("comments: 10,000 at 100 per 0.1 s vs greedy lanes", median(oursMillis),
                     median(baselineMillis), "ms", 1.5);
  BenchReport::atLeast("comments: most on screen at once", static_cast<double>(ours.mostShown), "",
                       100);
  BenchReport::atMost("comments: time per frame with 100+ on screen", framed.busyFrameMillis, "ms",
                      4);
  BenchReport::atMost("comments: cells made beyond the most shown",
                      static_cast<double>(ours.cells) - static_cast<double>(ours.mostShown), "", 0);
  return 0;
}
