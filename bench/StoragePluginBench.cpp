// 10,000 set, get and key-by-index calls through the storage plugin the way a page reaches
// it (the host's synchronous road: feature table, plugin, "SyncexecMethod:" dispatcher, the
// answer recorded in the frame), beside the same operations on plain SQLite with the same
// schema and durability (WAL, synchronous=NORMAL), in one run. Plain SQLite has no key list,
// so its key-by-index is an ordered query with an offset.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/PlainSqliteStore.h"
#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/NSRunLoop.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr int kCalls = 10'000;
const std::string kDomain = "bench.storage";

void report(const char* what, double plugin, double plain) {
  std::printf("%-13s plugin %8.2f ms   plain SQLite %8.2f ms   ratio %.3f\n", what, plugin, plain,
              plugin / plain);
}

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
    auto page = [&](const char* name, Json arguments) {
      return MVRPluginDispatcher::execSync(frame, "Storage", "SyncexecMethod",
                                           Json{name, std::move(arguments)});
    };
    page("clear", Json::array());  // starts the plugin: domain, data folder, migration
    PlainSqliteStore plain((folder / "plain.db").string(), kDomain);

    const double pluginSet = millis([&] {
      for (const std::string& key : keys) sink += page("setItem", Json{key, key}).size();
    });
    const double plainSet = millis([&] {
      for (const std::string& key : keys) plain.set(key, key);
    });
    const double pluginGet = millis([&] {
      for (const std::string& key : keys) sink += page("getItem", Json{key}).size();
    });
    const double plainGet = millis([&] {
      for (const std::string& key : keys) sink += plain.get(key).size();
    });
    const double pluginKey = millis([&] {
      for (int i = 0; i < kCalls; ++i) sink += page("key", Json{i}).size();
    });
    const double plainKey = millis([&] {
      for (int i = 0; i < kCalls; ++i) sink += plain.key(i).size();
    });
    std::printf("%d calls each (checksum %zu)\n", kCalls, sink);
    report("set", pluginSet, plainSet);
    report("get", pluginGet, plainGet);
    report("key-by-index", pluginKey, plainKey);
    report("all three", pluginSet + pluginGet + pluginKey, plainSet + plainGet + plainKey);
    context->appWindow()->closeAll();
    MVRCore::destoryEngine();
  }
  std::filesystem::remove_all(folder);
  return 0;
}
