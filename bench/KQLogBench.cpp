// 100,000 log lines through the debug console chain (queued on the host's background runner,
// one write per line, a new file every 10 KB), beside the same lines written to one file
// through a buffered stdio stream, in one run. Both times run until the bytes are handed to
// the kernel (the chain's runner drained, the stream closed). Best of five rounds each, since
// the machine is shared.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "host/MVRCore.h"
#include "plugins/core/KQLog.h"

namespace {

constexpr int kLines = 100'000;
constexpr int kRounds = 5;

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
  const std::vector<std::string> lines = makeLines();

  double chain = 1e300;
  double plain = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    KQLog::resetSharedInstance();
    chain = std::min(chain, millis([&] {
                       auto log = KQLog::sharedInstanceWithPath((folder / "chain").string());
                       for (const std::string& line : lines) log->logToKQDebugConsole(line);
                       drainBackgroundRunner();
                     }));
    plain = std::min(plain, millis([&] {
                       std::FILE* file = std::fopen((folder / "plain.log").c_str(), "wb");
                       if (file == nullptr) return;
                       for (const std::string& line : lines) {
                         std::fwrite(line.data(), 1, line.size(), file);
                       }
                       std::fclose(file);
                     }));
  }

  std::printf("%d lines: chain %.2f MB in %zu files, plain %.2f MB in one file\n", kLines,
              static_cast<double>(folderBytes(folder / "chain")) / 1e6,
              static_cast<std::size_t>(
                  std::distance(std::filesystem::directory_iterator(folder / "chain"), {})),
              static_cast<double>(std::filesystem::file_size(folder / "plain.log")) / 1e6);
  std::printf("KQLog %8.2f ms   buffered stdio %8.2f ms   ratio %.2f\n", chain, plain,
              chain / plain);
  std::filesystem::remove_all(folder);
  return 0;
}
