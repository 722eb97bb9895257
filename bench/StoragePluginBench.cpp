// 10,000 set, get and key-by-index calls through the storage plugin the way a page reaches
// it (the host's synchronous road: feature table, plugin, "SyncexecMethod:" dispatcher, the
// answer recorded in the frame), beside the same operations on plain SQLite with the same
// schema and durability (WAL, synchronous=NORMAL), in one run. Plain SQLite has no key list,
// so its key-by-index is an ordered query with an offset.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/NSRunLoop.h"

namespace {

using Json = nlohmann::ordered_json;
constexpr int kCalls = 10'000;
const std::string kDomain = "bench.storage";

double millis(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

class PlainSqlite {
 public:
  explicit PlainSqlite(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE kv_items(domain TEXT NOT NULL, key TEXT NOT NULL,"
                 " value TEXT NOT NULL, UNIQUE(domain, key));"
                 "CREATE INDEX kv_items_domain ON kv_items(domain);",
                 nullptr, nullptr, nullptr);
    prepare(&set_,
            "INSERT INTO kv_items(domain, key, value) VALUES(?1, ?2, ?3)"
            " ON CONFLICT(domain, key) DO UPDATE SET value = excluded.value");
    prepare(&get_, "SELECT value FROM kv_items WHERE domain = ?1 AND key = ?2");
    prepare(&key_, "SELECT key FROM kv_items WHERE domain = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
  }
  ~PlainSqlite() {
    for (sqlite3_stmt* statement : {set_, get_, key_}) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  void set(const std::string& key, const std::string& value) {
    bindText(set_, 1, kDomain);
    bindText(set_, 2, key);
    bindText(set_, 3, value);
    sqlite3_step(set_);
    sqlite3_reset(set_);
  }
  std::size_t get(const std::string& key) {
    bindText(get_, 1, kDomain);
    bindText(get_, 2, key);
    return single(get_);
  }
  std::size_t key(int index) {
    bindText(key_, 1, kDomain);
    sqlite3_bind_int(key_, 2, index);
    return single(key_);
  }

 private:
  void prepare(sqlite3_stmt** statement, const char* sql) {
    sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
  }
  static void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  static std::size_t single(sqlite3_stmt* statement) {
    std::size_t size = 0;
    if (sqlite3_step(statement) == SQLITE_ROW) {
      size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
    }
    sqlite3_reset(statement);
    return size;
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* key_ = nullptr;
};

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
    PlainSqlite plain((folder / "plain.db").string());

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
      for (const std::string& key : keys) sink += plain.get(key);
    });
    const double pluginKey = millis([&] {
      for (int i = 0; i < kCalls; ++i) sink += page("key", Json{i}).size();
    });
    const double plainKey = millis([&] {
      for (int i = 0; i < kCalls; ++i) sink += plain.key(i);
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
