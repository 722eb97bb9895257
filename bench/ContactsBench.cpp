// `search:` over 10,000 contacts with a wildcard display-name filter, through the page road
// (host dispatch, the global queue, the access answer, the address book's SQLite scan, ICU
// folding, the answer delivered to the frame), beside the equivalent plain SQLite query on the
// same people: `LIKE` over last name then first name, joined with the phone numbers, the same
// answer built and written as text. The two sides alternate; each figure is the median of the
// rounds, in wall time. Memory: the peak growth of a search that matches nothing, over
// 10,000 contacts beside 1,000, must stay flat.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchMemory.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/contacts/ABAddressBook.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSRunLoop.h"

namespace fs = std::filesystem;

namespace {
using Json = nlohmann::ordered_json;
constexpr int kContacts = 10'000;
constexpr int kSmallBook = 1'000;
constexpr int kRounds = 7;
constexpr const char* kPattern = "jo*";

const char* const kGiven[] = {"Anna",  "Boris", "Chloé", "David", "Elena", "Farid",
                              "Greta", "Hugo",  "Ines",  "Jonas", "Karin", "Luis"};
const char* const kFamily[] = {"Jones",   "Smith",    "Johansson", "Müller", "García",
                               "Ivanova", "Kowalski", "Rossi",     "Jordan", "Nakamura",
                               "Okafor",  "Dubois",   "Novak"};

Json people(int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) {
    Json phones = Json::array({Json{{"type", "mobile"}, {"value", "+1 555 " + std::to_string(i)}}});
    if (i % 3 == 0)
      phones.push_back(Json{{"type", "work"}, {"value", "+1 800 " + std::to_string(i)}});
    list.push_back(
        Json{{"name", Json{{"givenName", kGiven[i % 12]}, {"familyName", kFamily[i % 13]}}},
             {"phoneNumbers", std::move(phones)}});
  }
  return list;
}

// A device root holding `count` people, seeded into its address book.
fs::path deviceWith(const fs::path& folder, int count) {
  fs::create_directories(folder / "device");
  std::ofstream(folder / "device" / "contacts.json") << people(count).dump();
  NSSetHomeDirectory(folder.string());
  std::string error;
  if (ABAddressBook::createWithOptions(error) == nullptr) {
    std::fprintf(stderr, "cannot seed: %s\n", error.c_str());
    std::exit(1);
  }
  return folder;
}

// The same people in a plain schema: a table of names and one of phone numbers.
class PlainContacts {
 public:
  PlainContacts(const std::string& path, int count) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_,
                 "PRAGMA journal_mode=WAL; CREATE TABLE people(id INTEGER PRIMARY KEY, first TEXT, "
                 "last TEXT); CREATE TABLE phones(person INTEGER, id INTEGER, label TEXT, value "
                 "TEXT); CREATE INDEX phones_person ON phones(person); BEGIN",
                 nullptr, nullptr, nullptr);
    const Json list = people(count);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string id = std::to_string(i + 1);
      exec("INSERT INTO people VALUES(" + id + ", ?1, ?2)",
           {list[i]["name"]["givenName"], list[i]["name"]["familyName"]});
      int entry = 0;
      for (const Json& phone : list[i]["phoneNumbers"]) {
        exec("INSERT INTO phones VALUES(" + id + ", " + std::to_string(entry++) + ", ?1, ?2)",
             {phone["type"], phone["value"]});
      }
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_,
                       "SELECT p.id, p.first, p.last, ph.id, ph.label, ph.value FROM people p "
                       "LEFT JOIN phones ph ON ph.person = p.id WHERE p.last || p.first LIKE ?1 "
                       "ORDER BY p.id, ph.id",
                       -1, &search_, nullptr);
  }
  ~PlainContacts() {
    sqlite3_finalize(search_);
    sqlite3_close(db_);
  }

  // The answer text of the search, as the page would receive it.
  std::string search(const std::string& like) {
    sqlite3_bind_text(search_, 1, like.c_str(), -1, SQLITE_TRANSIENT);
    Json answer = Json::array();
    long last = -1;
    while (sqlite3_step(search_) == SQLITE_ROW) {
      const long id = sqlite3_column_int64(search_, 0);
      if (id != last) {
        answer.push_back(Json{
            {"id", id}, {"displayName", text(1) + " " + text(2)}, {"phoneNumbers", Json::array()}});
        last = id;
      }
      if (sqlite3_column_type(search_, 3) != SQLITE_NULL) {
        answer.back()["phoneNumbers"].push_back(Json{{"id", sqlite3_column_int64(search_, 3)},
                                                     {"type", text(4)},
                                                     {"value", text(5)},
                                                     {"pref", false}});
      }
    }
    sqlite3_reset(search_);
    return Json{{"status", 1}, {"message", std::move(answer)}, {"keepCallback", false}}.dump();
  }

 private:
  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(search_, column);
    return bytes == nullptr ? "" : reinterpret_cast<const char*>(bytes);
  }
  void exec(const std::string& sql, std::initializer_list<Json> values) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    int index = 1;
    for (const Json& value : values) {
      const std::string bound = value.get<std::string>();
      sqlite3_bind_text(statement, index++, bound.c_str(), -1, SQLITE_TRANSIENT);
    }
    sqlite3_step(statement);
    sqlite3_finalize(statement);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* search_ = nullptr;
};

// A page whose answers are delivered as a running application's are (as text, not kept).
struct Page {
  Ref<MVRAppContext> context;
  Ref<MVRCoreAppFrame> frame;

  explicit Page(const fs::path& sandbox) {
    auto info = MVRAppInfo::make("bench.contacts", "", sandbox.string());
    context = MVRAppContext::make(info, Json{{"Contacts", "NXContacts"}}, Json::object());
    MVRCore::Instance()->setCurrentApp(context);
    frame = context->appWindow()->openFrame("main", "main", "");
    frame->setKeepsTranscript(false);
  }
  ~Page() {
    context->appWindow()->closeAll();
    MVRCore::destoryEngine();
  }
  // The answer of one search, kept for checking.
  Json answer(const std::string& value) {
    frame->setKeepsTranscript(true);
    search(value);
    frame->setKeepsTranscript(false);
    return frame->transcript().back()["result"];
  }
  void search(const std::string& value) {
    const Json options{{"filter", Json::array({Json{{"field", "displayName"}, {"value", value}}})},
                       {"multiple", true}};
    MVRPluginDispatcher::exec(
        frame, "Contacts", "search",
        Json::array({"s", Json::array({"displayName", "phoneNumbers"}), options}));
    NSRunLoop::main().runUntilIdle(60);
  }
};

// Peak resident growth (kB) of one search that matches nothing.
long searchPeakGrowth(Page& page) {
  page.search("zzz*");  // warm: libraries, ICU data, the book's statements
  const long before = kilobytes("VmRSS:");
  resetPeakMemory();
  page.search("zzz*");
  return kilobytes("VmHWM:") - before;
}
}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path folder(pattern);
  NSRunLoop::main().bindToCurrentThread();
  std::size_t sink = 0;
  {
    const fs::path small = deviceWith(folder / "small", kSmallBook);
    long smallGrowth = 0;
    {
      Page page(small);
      smallGrowth = searchPeakGrowth(page);
    }
    const fs::path large = deviceWith(folder / "large", kContacts);
    Page page(large);
    const long largeGrowth = searchPeakGrowth(page);
    PlainContacts plain((folder / "plain.db").string(), kContacts);
    const auto times = alternatedMedians(
        kRounds, [&] { page.search(kPattern); }, [&] { sink += plain.search("jo%").size(); });
    const auto scans = alternatedMedians(
        kRounds, [&] { page.search("zzz*"); }, [&] { sink += plain.search("zzz%").size(); });
    const std::size_t ours = page.answer(kPattern)["message"].size();
    const std::size_t theirs = Json::parse(plain.search("jo%"))["message"].size();
    std::printf(
        "%d contacts, median of %d alternated rounds; %zu matches (ours), %zu (plain); "
        "peak growth of an empty search %ld kB (%d contacts), %ld kB (%d); checksum %zu\n",
        kContacts, kRounds, ours, theirs, largeGrowth, kContacts, smallGrowth, kSmallBook, sink);
    if (ours != theirs) return 1;
    BenchReport::info("contacts search x10k, no match, vs SQLite LIKE", scans.ours, scans.baseline,
                      "ms");
    BenchReport::ratio("contacts search x10k \"jo*\" vs SQLite LIKE", times.ours, times.baseline,
                       "ms", 2.0);
    BenchReport::atMost("contacts search peak growth, 10k vs 1k contacts",
                        static_cast<double>(largeGrowth - smallGrowth), "kB", 1024);
  }
  NSSetHomeDirectory("");
  fs::remove_all(folder);
  return 0;
}
