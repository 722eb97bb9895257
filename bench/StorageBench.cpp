// 10,000 set, get and key-by-index calls through the store, beside the same statements on
// plain SQLite with the same schema, durability (WAL, synchronous=NORMAL) and key index (the
// ordered key list), in one run. The two sides alternate; each figure is the median, in CPU
// time of the calling thread (both sides run on it, file I/O included).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "bench/PlainSqliteStore.h"
#include "host/storage/MVRStorage.h"

namespace {

constexpr int kCalls = 10'000;
constexpr int kRounds = 7;
const std::string kDomain = "com.example.bench";

std::vector<std::string> makeKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kCalls; ++i) keys.push_back("key-" + std::to_string(i));
  return keys;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path folder(pattern);
  const std::vector<std::string> keys = makeKeys();
  std::size_t sink = 0;
  {
    auto storage = MVRStorage::make(kDomain);
    if (!storage->setRootPath((folder / "store").string())) return 1;
    PlainSqliteStore plain((folder / "plain.db").string(), kDomain);

    const auto set = alternatedMedians(
        kRounds,
        [&] {
          for (const std::string& key : keys) storage->setItem(key, key);
        },
        [&] {
          for (const std::string& key : keys) plain.set(key, key);
        },
        threadCpuMillis);
    const auto get = alternatedMedians(
        kRounds,
        [&] {
          for (const std::string& key : keys) sink += storage->getItem(key)->size();
        },
        [&] {
          for (const std::string& key : keys) sink += plain.get(key).size();
        },
        threadCpuMillis);
    const auto byIndex = alternatedMedians(
        kRounds,
        [&] {
          for (int i = 0; i < kCalls; ++i) sink += storage->key(i)->size();
        },
        [&] {
          for (int i = 0; i < kCalls; ++i) sink += plain.key(i).size();
        },
        threadCpuMillis);
    std::printf("%d calls each, median of %d alternated rounds (checksum %zu)\n", kCalls, kRounds,
                sink);
    BenchReport::info("MVRStorage setItem x10k vs plain SQLite", set.ours, set.baseline, "ms");
    BenchReport::info("MVRStorage getItem x10k vs plain SQLite", get.ours, get.baseline, "ms");
    BenchReport::info("MVRStorage key(i) x10k vs SQLite + key list", byIndex.ours, byIndex.baseline,
                      "ms");
  }
  std::filesystem::remove_all(folder);
  return 0;
}
