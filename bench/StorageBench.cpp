// 10,000 set, get and key-by-index calls through the store, beside the same statements on
// plain SQLite with the same schema and durability (WAL, synchronous=NORMAL), in one run.
// Plain SQLite has no key list, so its key-by-index is an ordered query with an offset.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/PlainSqliteStore.h"
#include "host/storage/MVRStorage.h"

namespace {

constexpr int kCalls = 10'000;
const std::string kDomain = "com.example.bench";

std::vector<std::string> makeKeys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kCalls; ++i) keys.push_back("key-" + std::to_string(i));
  return keys;
}

void report(const char* what, double store, double plain) {
  std::printf("%-13s MVRStorage %8.2f ms   plain SQLite %8.2f ms   ratio %.3f\n", what, store,
              plain, store / plain);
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

    const double storeSet = millis([&] {
      for (const std::string& key : keys) storage->setItem(key, key);
    });
    const double plainSet = millis([&] {
      for (const std::string& key : keys) plain.set(key, key);
    });
    const double storeGet = millis([&] {
      for (const std::string& key : keys) sink += storage->getItem(key)->size();
    });
    const double plainGet = millis([&] {
      for (const std::string& key : keys) sink += plain.get(key).size();
    });
    const double storeKey = millis([&] {
      for (int i = 0; i < kCalls; ++i) sink += storage->key(i)->size();
    });
    const double plainKey = millis([&] {
      for (int i = 0; i < kCalls; ++i) sink += plain.key(i).size();
    });
    std::printf("%d calls each (checksum %zu)\n", kCalls, sink);
    report("set", storeSet, plainSet);
    report("get", storeGet, plainGet);
    report("key-by-index", storeKey, plainKey);
    report("all three", storeSet + storeGet + storeKey, plainSet + plainGet + plainKey);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
