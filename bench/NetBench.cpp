// Downloads from a loopback server through KJNetConnection (to the finish event on the main
// run loop) beside the curl command line on the same server, and prints the ratio.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/net/KJNetConnection.h"
#include "platform/foundation/NSRunLoop.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

constexpr int kRounds = 7;

// Adds up the body's size and drops the data, so storing it costs nothing in the timing. The flags
// are never cleared, which is why each download gets a new delegate.
class CountingDelegate : public NSObject, public KJNetConnectionDelegate {
 public:
  void netConnection_didReceiveResponse(const Ref<KJNetConnection>&,
                                        const Ref<NSHTTPURLResponse>&) override {}
  void netConnection_didReceiveData(const Ref<KJNetConnection>&, const std::string& data) override {
    bytes += data.size();
  }
  void netConnectionFinished(const Ref<KJNetConnection>&) override { done = true; }
  void netConnection_didFailWithError(const Ref<KJNetConnection>&, const Ref<NSError>&) override {
    // Setting done as well ends the wait at once; otherwise a failed download would hold the run
    // loop for the full 60 seconds.
    done = failed = true;
  }
  std::size_t bytes = 0;
  bool done = false;
  bool failed = false;
};

// Needs the main run loop bound to the calling thread, since it runs that loop until an end event
// arrives. Setup stays outside the timed part.
double throughConnection(const std::string& url, std::size_t size) {
  auto delegate = objc_new<CountingDelegate>();
  auto connection = objc_new<KJNetConnection>();
  connection->setDelegate(delegate);
  connection->setReqUrl(url);
  const auto start = std::chrono::steady_clock::now();
  connection->start();
  NSRunLoop::main().runUntil([&] { return delegate->done; }, 60);
  const double seconds = secondsSince(start);
  // The byte count catches a body that finished without an error but with the wrong length. The
  // time is returned either way.
  if (delegate->failed || delegate->bytes != size) std::fprintf(stderr, "download failed\n");
  return seconds;
}

}  // namespace

int main() {
  // Comes before the first download, because throughConnection runs the main loop on this thread.
  NSRunLoop::main().bindToCurrentThread();
  LoopbackHttpServer server;
  for (std::size_t megabytes : {1, 10, 50}) {
    // Binary megabytes: the route "/1" serves 1,048,576 bytes.
    const std::size_t size = megabytes * 1024 * 1024;
    const std::string path = "/" + std::to_string(megabytes);
    server.route(path, LoopbackHttpServer::Response::text(std::string(size, 'x'),
                                                          "application/octet-stream"));
    const std::string url = server.url(path);
    // One untimed download on each side, so first-use costs stay out of the measured rounds.
    throughConnection(url, size);
    throughCurlCommand(url);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < kRounds; ++round) {
      ours.push_back(throughConnection(url, size));
      theirs.push_back(throughCurlCommand(url));
    }
    const double a = median(ours);
    const double b = median(theirs);
    // The medians are in seconds and are multiplied by 1000 to match the "ms" label.
    BenchReport::info("connection download " + std::to_string(megabytes) + " MB vs curl", a * 1000,
                      b * 1000, "ms");
  }
  return 0;
}
