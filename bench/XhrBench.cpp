// Downloads from a loopback server through the XMLHttpRequest plugin, from the page's open:
// and send: to its final state, beside the curl command line on the same server, and prints
// the ratio. Every chunk state carries the whole text so far, as pages receive it.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "bench/XhrBodies.h"
#include "host/MVRAppContext.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/NSRunLoop.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// One application context and one server serve all the downloads. For each body, main routes it,
// makes one checked run and one curl run whose times are dropped, then alternates timed runs of
// both sides and compares their medians. The plugin's work is driven by the main run loop, which
// therefore has to be bound to this thread first.
constexpr int kRounds = 7;
using Json = nlohmann::ordered_json;

// Gives each run a frame of its own, so a transcript holds the answers of one download only.
class XhrDownload {
 public:
  explicit XhrDownload(const Ref<MVRAppContext>& context) : context_(context) {}

  // Seconds from open: to the final state; `check` verifies that state (untimed).
  double run(const std::string& url, std::size_t size, bool check) {
    // The counter is never reset, so no identifier returns: eight runs for each of six bodies use
    // f0 to f47.
    const std::string frameID = "f" + std::to_string(round_++);
    auto frame = context_->appWindow()->openFrame(frameID, frameID, "");
    // Opening the frame stays outside the timing, as do the check and the closing.
    const auto start = std::chrono::steady_clock::now();
    MVRPluginDispatcher::exec(frame, "XMLHttpRequest", "open", Json{"r", "GET", url});
    MVRPluginDispatcher::exec(frame, "XMLHttpRequest", "send", Json{"r", "cb"});
    // The download advances as the loop turns, and the clock is read once the loop has gone idle,
    // so work still queued behind the final state is counted too.
    NSRunLoop::main().runUntilIdle(60);
    const double seconds = secondsSince(start);
    if (check) verify(frame, size);
    context_->appWindow()->closeFrame(frameID);
    return seconds;
  }

 private:
  static void verify(const Ref<MVRCoreAppFrame>& frame, std::size_t size) {
    const Json transcript = frame->transcript();
    const Json& last = transcript.back()["result"]["message"];
    // The final state carries only the size, so the text is taken from the state before it.
    const Json& text = transcript[transcript.size() - 2]["result"]["message"]["responseText"];
    // The type is tested before get_ref, which throws on anything but a string. Key order matters
    // when ordered_json objects are compared. A mismatch is printed and the benchmark goes on.
    if (last != Json{{"readyState", 4}, {"revSize", size}} || !text.is_string() ||
        text.get_ref<const std::string&>().size() != size) {
      std::fprintf(stderr, "download failed: %s\n", last.dump().c_str());
    }
  }

  Ref<MVRAppContext> context_;
  int round_ = 0;
};

}  // namespace

int main() {
  NSRunLoop::main().bindToCurrentThread();
  const auto sandbox = std::filesystem::temp_directory_path() / "orvo-bench-xhr";
  auto context = MVRAppContext::make(MVRAppInfo::make("Bench", "", sandbox.string()),
                                     Json{{"XMLHttpRequest", "NXXHR"}}, Json::object());
  XhrDownload xhr(context);
  LoopbackHttpServer server;
  std::printf("%-14s %14s %14s %8s\n", "body", "NXXHR ms", "curl ms", "ratio");
  for (const auto& [kind, line] : {std::pair{"prose", kProse}, std::pair{"json", kRecords}})
    for (std::size_t megabytes : {1, 10, 50}) {
      // 10 MB is 10,485,760 bytes, served for prose under /prose10, so each body has its own path.
      const std::size_t size = megabytes * 1024 * 1024;
      const std::string path = "/" + std::string(kind) + std::to_string(megabytes);
      server.route(path, LoopbackHttpServer::Response::text(bodyOf(line, size), "text/plain"));
      const std::string url = server.url(path);
      // Checks the answer once and takes the first-use costs before the timed rounds.
      xhr.run(url, size, true);
      throughCurlCommand(url);
      std::vector<double> ours;
      std::vector<double> theirs;
      for (int round = 0; round < kRounds; ++round) {
        ours.push_back(xhr.run(url, size, false));
        theirs.push_back(throughCurlCommand(url));
      }
      const double a = median(ours);
      const double b = median(theirs);
      // A curl median of zero prints a ratio of 0 instead of dividing by it.
      std::printf("%-6s %4zu MB  %14.2f %14.2f %8.2f\n", kind, megabytes, a * 1000, b * 1000,
                  b > 0 ? a / b : 0);
      const std::string work =
          "XHR " + std::to_string(megabytes) + " MB " + kind + " in the plugin vs curl";
      // Only the 10 MB bodies are given a limit, 1.5: 30 ms against curl's 20 ms would just reach
      // it.
      if (megabytes == 10) {
        BenchReport::ratio(work, a * 1000, b * 1000, "ms", 1.5);
      } else {
        BenchReport::info(work, a * 1000, b * 1000, "ms");
      }
    }
  context->appWindow()->closeAll();
  std::error_code ignored;
  // The error_code form does not throw, so a failed clean-up leaves the exit status at 0.
  std::filesystem::remove_all(sandbox, ignored);
  return 0;
}
