// Downloads 10 MB from a loopback server through the whole application: `orvo-app` runs a
// page script that opens and sends one XMLHttpRequest and prints every state the page
// receives (each chunk state with the whole text so far). Beside it, the same application on
// an empty body (its start-up and shut-down) and the curl command line on the same server;
// the download's cost is the difference of the two runs. Medians of alternated runs.
//
// The application's output goes into a pipe this benchmark reads, not into a file: every
// byte is still formatted, written and read, but a file would add the cost of the kernel
// finding fresh page-cache pages for tens of megabytes, which on a shared virtual machine
// runs at about 100 MB/s and measures the machine rather than the application (curl, beside
// it, writes to /dev/null).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "bench/XhrBodies.h"
#include "tests/support/LoopbackHttpServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kRounds = 7;
constexpr std::size_t kSize = 10 * 1024 * 1024;
constexpr std::size_t kKeptLine = 4096;

// One application folder per body.
class AppRun {
 public:
  AppRun(const fs::path& root, const std::string& name, const std::string& url)
      : folder_(root / name), sandbox_(root / "sandbox") {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "manifest.json")
        << R"({"id": "bench", "name": "Bench", "features": {"XMLHttpRequest": "NXXHR"}})";
    const Json open{{"feature", "XMLHttpRequest"}, {"action", "open"}, {"args", {"r", "GET", url}}};
    const Json send{{"feature", "XMLHttpRequest"}, {"action", "send"}, {"args", {"r", "cb"}}};
    std::ofstream(folder_ / "main.jsonl") << open.dump() << '\n' << send.dump() << '\n';
  }

  // Seconds for the whole process; 0 when it did not run or exit cleanly. Its standard output
  // is read through a pipe as it comes, as a parent process or a terminal reads it: the last
  // line is kept, lines and bytes are counted.
  double run() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string binary = ORVO_APP_PATH;
    std::string sandbox = sandbox_.string();
    std::string folder = folder_.string();
    std::vector<char*> argv{binary.data(), const_cast<char*>("--sandbox"), sandbox.data(),
                            folder.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = -1;
    const bool spawned =
        posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    ::close(ends[1]);
    if (spawned) {
      readOutput(ends[0]);
      ::waitpid(pid, &status, 0);
    }
    const double seconds = secondsSince(start);
    ::close(ends[0]);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : 0;
  }

  // Whether the last line printed is the finished state of `size` bytes.
  bool finished(std::size_t size) const {
    const Json parsed = Json::parse(last_, nullptr, false);
    return !parsed.is_discarded() &&
           parsed["result"]["message"] == Json{{"readyState", 4}, {"revSize", size}};
  }
  std::size_t lines() const { return lines_; }
  std::size_t bytes() const { return bytes_; }

 private:
  // Lines are read as a terminal reads them, through one small buffer: only a line short
  // enough to be a final state is kept, so the reader does not fault in fresh memory for
  // every chunk state's megabytes, a cost of this process that would otherwise stall the
  // application's writes and be counted as the application's.
  void readOutput(int fd) {
    std::vector<char> buffer(1 << 16);
    std::string line;
    bool overlong = false;
    lines_ = 0;
    bytes_ = 0;
    last_.clear();
    const auto take = [&](std::string_view part) {
      if (overlong || line.size() + part.size() > kKeptLine) {
        overlong = true;
        line.clear();
      } else {
        line.append(part);
      }
    };
    for (;;) {
      const ssize_t got = ::read(fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      bytes_ += static_cast<std::size_t>(got);
      const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
      std::size_t from = 0;
      for (std::size_t end = chunk.find('\n'); end != std::string_view::npos;
           end = chunk.find('\n', from)) {
        take(chunk.substr(from, end - from));
        last_.assign(line);
        line.clear();
        overlong = false;
        ++lines_;
        from = end + 1;
      }
      take(chunk.substr(from));
    }
  }

  fs::path folder_;
  fs::path sandbox_;
  std::string last_;
  std::size_t lines_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "orvo-bench-xhr-app-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  LoopbackHttpServer server;
  server.route("/empty", LoopbackHttpServer::Response::text(""));
  AppRun empty(root, "empty", server.url("/empty"));
  std::printf("%-12s %10s %10s %10s %10s %8s %8s %10s\n", "body", "app ms", "empty ms", "10 MB ms",
              "curl ms", "ratio", "lines", "printed");
  for (const auto& [kind, line] : {std::pair{"prose", kProse}, std::pair{"json", kRecords}}) {
    const std::string path = std::string("/") + kind;
    server.route(path, LoopbackHttpServer::Response::text(bodyOf(line, kSize), "text/plain"));
    AppRun download(root, kind, server.url(path));
    std::vector<double> app;
    std::vector<double> base;
    std::vector<double> curl;
    for (int round = 0; round < kRounds; ++round) {
      app.push_back(download.run());
      base.push_back(empty.run());
      curl.push_back(throughCurlCommand(server.url(path)));
    }
    if (!download.finished(kSize)) {
      std::fprintf(stderr, "%s: the download did not finish\n", kind);
    }
    const double a = median(app);
    const double e = median(base);
    const double c = median(curl);
    std::printf("%-6s 10 MB %10.2f %10.2f %10.2f %10.2f %8.2f %8zu %9.1fM\n", kind, a * 1000,
                e * 1000, (a - e) * 1000, c * 1000, c > 0 ? (a - e) / c : 0, download.lines(),
                static_cast<double>(download.bytes()) / (1 << 20));
    // The download's share of the run (the same application on an empty body subtracted),
    // printed output included, against curl's own transfer time; and the whole run beside it.
    BenchReport::ratio(std::string("XHR 10 MB ") + kind + " through orvo-app vs curl",
                       (a - e) * 1000, c * 1000, "ms", 2);
    BenchReport::info(std::string("XHR 10 MB ") + kind + " orvo-app whole run vs curl", a * 1000,
                      c * 1000, "ms");
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
