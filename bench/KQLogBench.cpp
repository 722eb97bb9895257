// 100,000 log lines through the debug console chain (queued on the host's background runner,
// a new file every 10 KB ending in a link record), beside the same work done plainly: the same
// lines into the same chain of files (same names, same 10 KB limit, same link records)
// through buffered stdio streams, in one run. Both times run until the bytes are handed to the
// kernel (the chain's runner drained, the last stream closed). The two sides alternate; each
// figure is the median of the rounds.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRCore.h"
#include "plugins/core/KQLog.h"

namespace {

constexpr int kLines = 100'000;
constexpr int kRounds = 7;

std::vector<std::string> makeLines() {
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    lines.push_back("[INFO] : page event " + std::to_string(i) + " reached the handler\r\n");
  }
  return lines;
}

void drainBackgroundRunner() {
  std::promise<void> drained;
  MVRCore::runInBackgroud([&drained] { drained.set_value(); });
  drained.get_future().wait();
}

// The chain's files written straight: a new stream once a file holds the limit, the old one
// closed with the link record naming the next.
void writePlainChain(const std::filesystem::path& folder, const std::vector<std::string>& lines) {
  std::FILE* file = std::fopen((folder / KQLog::kFirstFileName).c_str(), "wb");
  std::uint64_t written = 0;
  int next = 0;
  for (const std::string& line : lines) {
    if (file == nullptr) return;
    if (written >= KQLog::kFileLimit) {
      const std::string name = "kq" + std::to_string(next++) + ".log";
      const std::string link = std::string(KQLog::kLinkMark) + name + std::string(KQLog::kLinkMark);
      std::fwrite(link.data(), 1, link.size(), file);
      std::fclose(file);
      file = std::fopen((folder / name).c_str(), "wb");
      written = 0;
      if (file == nullptr) return;
    }
    std::fwrite(line.data(), 1, line.size(), file);
    written += line.size();
  }
  if (file != nullptr) std::fclose(file);
}

std::size_t fileCount(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

std::uintmax_t folderBytes(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) bytes += item.file_size();
  return bytes;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder(pattern);
  std::filesystem::create_directories(folder / "chain");
  std::filesystem::create_directories(folder / "plain");
  const std::vector<std::string> lines = makeLines();

  const auto times = alternatedMedians(
      kRounds,
      [&] {
        KQLog::resetSharedInstance();
        auto log = KQLog::sharedInstanceWithPath((folder / "chain").string());
        for (const std::string& line : lines) log->logToKQDebugConsole(line);
        drainBackgroundRunner();
      },
      [&] { writePlainChain(folder / "plain", lines); });

  std::printf("%d lines: chain %.2f MB in %zu files, plain %.2f MB in %zu files\n", kLines,
              static_cast<double>(folderBytes(folder / "chain")) / 1e6, fileCount(folder / "chain"),
              static_cast<double>(folderBytes(folder / "plain")) / 1e6,
              fileCount(folder / "plain"));
  BenchReport::info("debug log chain 100k lines vs plain stdio chain", times.ours, times.baseline,
                    "ms");
  std::filesystem::remove_all(folder);
  return 0;
}
