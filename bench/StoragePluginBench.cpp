// 10,000 set, get and key-by-index calls through the storage plugin the way a page reaches
// it (the host's synchronous road: feature table, plugin, "SyncexecMethod:" dispatcher, the
// answer recorded in the frame), beside the same operations on plain SQLite with the same
// schema, durability (WAL, synchronous=NORMAL) and key index (the ordered key list), in one
// run. The two sides alternate; each figure is the median of the rounds, in CPU time of the
// calling thread (both sides run on it, file I/O included).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "bench/PlainSqliteStore.h"
#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/objc/AutoreleasePool.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr int kCalls = 10'000;
constexpr int kRounds = 7;
const std::string kDomain = "bench.storage";

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder(pattern);
  NSRunLoop::main().bindToCurrentThread();
  std::vector<std::string> keys;
  for (int i = 0; i < kCalls; ++i) keys.push_back("key-" + std::to_string(i));
  std::size_t sink = 0;
  {
    auto info = MVRAppInfo::make(kDomain, "", (folder / "sandbox").string());
    auto context = MVRAppContext::make(info, Json{{"Storage", "NXNStorage"}}, Json::object());
    MVRCore::Instance()->setCurrentApp(context);
    auto frame = context->appWindow()->openFrame("main", "main", "");
    // A page's answers are not kept for a test here: only what a running application holds.
    frame->setKeepsTranscript(false);
    // Each call in its own pool, as the run loop turn that carries a page's call opens one.
    auto page = [&](const char* name, Json arguments) {
      AutoreleasePool pool;
      return MVRPluginDispatcher::execSync(frame, "Storage", "SyncexecMethod",
                                           Json{name, std::move(arguments)});
    };
    page("clear", Json::array());  // starts the plugin: domain, data folder, migration
    PlainSqliteStore plain((folder / "plain.db").string(), kDomain);

    const auto set = alternatedMedians(
        kRounds,
        [&] {
          for (const std::string& key : keys) sink += page("setItem", Json{key, key}).size();
        },
        [&] {
          for (const std::string& key : keys) plain.set(key, key);
        },
        threadCpuMillis);
    const auto get = alternatedMedians(
        kRounds,
        [&] {
          for (const std::string& key : keys) sink += page("getItem", Json{key}).size();
        },
        [&] {
          for (const std::string& key : keys) sink += plain.get(key).size();
        },
        threadCpuMillis);
    const auto byIndex = alternatedMedians(
        kRounds,
        [&] {
          for (int i = 0; i < kCalls; ++i) sink += page("key", Json{i}).size();
        },
        [&] {
          for (int i = 0; i < kCalls; ++i) sink += plain.key(i).size();
        },
        threadCpuMillis);
    std::printf("%d calls each, median of %d alternated rounds (checksum %zu)\n", kCalls, kRounds,
                sink);
    BenchReport::info("storage setItem x10k vs plain SQLite", set.ours, set.baseline, "ms");
    BenchReport::ratio("storage getItem x10k vs plain SQLite", get.ours, get.baseline, "ms", 1.3);
    BenchReport::info("storage key(i) x10k vs SQLite + key list", byIndex.ours, byIndex.baseline,
                      "ms");
    context->appWindow()->closeAll();
    MVRCore::destoryEngine();
  }
  std::filesystem::remove_all(folder);
  return 0;
}
