// Downloads 10 MB from a loopback server through the whole application: `orvo-app` runs a
// page script that opens and sends one XMLHttpRequest and prints every state the page
// receives (each chunk state with the whole text so far) into a file. Beside it, the same
// application on an empty body (its start-up and shut-down) and the curl command line on the
// same server; the download's cost is the difference of the two runs. Medians of alternated
// runs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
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

// One application folder per body, each printing into its own file.
class AppRun {
 public:
  AppRun(const fs::path& root, const std::string& name, const std::string& url)
      : folder_(root / name), sandbox_(root / "sandbox"), out_(root / (name + ".out")) {
    fs::create_directories(folder_);
    std::ofstream(folder_ / "manifest.json")
        << R"({"id": "bench", "name": "Bench", "features": {"XMLHttpRequest": "NXXHR"}})";
    const Json open{{"feature", "XMLHttpRequest"}, {"action", "open"}, {"args", {"r", "GET", url}}};
    const Json send{{"feature", "XMLHttpRequest"}, {"action", "send"}, {"args", {"r", "cb"}}};
    std::ofstream(folder_ / "main.jsonl") << open.dump() << '\n' << send.dump() << '\n';
  }

  // Seconds for the whole process; 0 when it did not run or exit cleanly.
  double run() const {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string binary = ORVO_APP_PATH;
    std::string sandbox = sandbox_.string();
    std::string folder = folder_.string();
    std::vector<char*> argv{binary.data(), const_cast<char*>("--sandbox"), sandbox.data(),
                            folder.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
      ::waitpid(pid, &status, 0);
    }
    const double seconds = secondsSince(start);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : 0;
  }

  // Whether the last line printed is the finished state of `size` bytes; with the lines and
  // bytes printed.
  bool finished(std::size_t size, std::size_t& lines, std::uintmax_t& bytes) const {
    std::ifstream in(out_);
    std::string line;
    std::string last;
    lines = 0;
    while (std::getline(in, line)) {
      ++lines;
      last.swap(line);
    }
    bytes = fs::file_size(out_);
    const Json parsed = Json::parse(last, nullptr, false);
    return !parsed.is_discarded() &&
           parsed["result"]["message"] == Json{{"readyState", 4}, {"revSize", size}};
  }

 private:
  fs::path folder_;
  fs::path sandbox_;
  fs::path out_;
};

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "orvo-bench-xhr-app-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  LoopbackHttpServer server;
  server.route("/empty", LoopbackHttpServer::Response::text(""));
  const AppRun empty(root, "empty", server.url("/empty"));
  std::printf("%-12s %10s %10s %10s %10s %8s %8s %10s\n", "body", "app ms", "empty ms", "10 MB ms",
              "curl ms", "ratio", "lines", "printed");
  for (const auto& [kind, line] : {std::pair{"prose", kProse}, std::pair{"json", kRecords}}) {
    const std::string path = std::string("/") + kind;
    server.route(path, LoopbackHttpServer::Response::text(bodyOf(line, kSize), "text/plain"));
    const AppRun download(root, kind, server.url(path));
    std::vector<double> app;
    std::vector<double> base;
    std::vector<double> curl;
    for (int round = 0; round < kRounds; ++round) {
      app.push_back(download.run());
      base.push_back(empty.run());
      curl.push_back(throughCurlCommand(server.url(path)));
    }
    std::size_t lines = 0;
    std::uintmax_t printed = 0;
    if (!download.finished(kSize, lines, printed)) {
      std::fprintf(stderr, "%s: the download did not finish\n", kind);
    }
    const double a = median(app);
    const double e = median(base);
    const double c = median(curl);
    std::printf("%-6s 10 MB %10.2f %10.2f %10.2f %10.2f %8.2f %8zu %9.1fM\n", kind, a * 1000,
                e * 1000, (a - e) * 1000, c * 1000, c > 0 ? (a - e) / c : 0, lines,
                static_cast<double>(printed) / (1 << 20));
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
