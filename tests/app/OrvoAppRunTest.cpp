/*
 * Starts the built application as a child process on an application folder and checks its exit
 * status, its printed JSON lines, its error lines and what it left in the sandbox. The fixture
 * makes a new temporary directory for each test, the test fills the application folder by writing
 * files or copying an example, and run() spawns the binary, waits and hands both streams back as
 * lines. The folder and the sandbox last for the whole test, so a second run() meets what the
 * first one stored. Lines are compared as parsed JSON where the content matters and as raw text
 * where the exact bytes do.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LoopbackHttpServer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Outcome {
  // Stays -1 when the child could not be started or was ended by a signal, so neither an expected
  // 0 nor an expected 2 can match.
  int status = -1;
  std::vector<std::string> out;
  std::vector<std::string> err;
};

// A file that cannot be opened gives no lines. Blank lines are kept and a last line without a
// newline still counts, so the size of the result is the number of lines printed.
std::vector<std::string> linesOf(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An application folder in a temporary directory, run by the built binary.
class OrvoAppRunTest : public testing::Test {
 protected:
  // mkdtemp replaces the X's inside the string itself, so `pattern` has to be writable and holds
  // the real name afterwards. Only the application folder is made here; the sandbox folder is left
  // to the run, or to a test that wants files in it beforehand.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvo-run-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    app_ = root_ / "app";
    fs::create_directories(app_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a failed removal cannot turn a passed
    // test into a failed one.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // The temporary stream is closed at the end of the statement, so the file is complete before
  // run() starts the child. An existing file is replaced, which lets one test go through many
  // manifests and scripts in the same folder.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(app_ / name, std::ios::binary) << text;
  }

  // Both streams go to files instead of pipes, so the child can print any amount while this
  // process only waits. The files are truncated at each start, so an Outcome holds the lines of
  // its own run and none from an earlier one.
  Outcome run() {
    const fs::path out = root_ / "stdout";
    const fs::path err = root_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string binary = ORVO_APP_PATH;
    std::string sandbox = (root_ / "sandbox").string();
    std::string folder = app_.string();
    // The entries point into the named strings above, which must therefore live until posix_spawn
    // returns; the closing null ends the list.
    std::vector<char*> argv{binary.data(), const_cast<char*>("--sandbox"), sandbox.data(),
                            folder.data(), nullptr};
    pid_t pid = 0;
    Outcome result;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      // Only a normal exit carries an exit code. After a signal WEXITSTATUS has no meaning, so the
      // status is left at -1.
      if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
      }
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read after the wait, when the child can no longer add to its output.
    result.out = linesOf(out);
    result.err = linesOf(err);
    return result;
  }

  // Looks for the text anywhere within a line, so a caller can give just the stable start of a
  // message and leave out the detail that follows it.
  static bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  fs::path root_;
  fs::path app_;
};

// Shared by several tests. The id is also the name of the first frame, which is why the expected
// lines below say "runtest".
const char* const kManifest = R"({
  "id": "runtest",
  "name": "Outcome test",
  "features": {"Accelerometer": "NXAccelerometer", "Proximity": "NXProximity"},
  "device": {"idiom": "phone", "sensors": {"accelerometer": true, "proximity": true}},
  "settings": {"orientations": [1, 3, 4]}
})";

// The second accelerometer reading comes after the stop and the last proximity reading after the
// second frame is closed; neither has a line in the expected output. The empty line in the script
// is passed over.
TEST_F(OrvoAppRunTest, RunsAPageScriptAndPrintsWhatThePagesReceive) {
  write("manifest.json", kManifest);
  write("main.jsonl", R"({"feature": "Accelerometer", "action": "start", "args": ["acc"]}
{"input": "accelerometer", "x": 0.5, "y": 0.25, "z": -1}
{"feature": "Accelerometer", "action": "stop", "args": []}
{"input": "accelerometer", "x": 1, "y": 1, "z": 1}

{"feature": "Proximity", "action": "start", "args": ["watch"]}
{"input": "proximity", "near": true}
{"open": "second"}
{"feature": "Proximity", "action": "getCurrentProximity", "args": ["now"], "frame": "second"}
{"input": "proximity", "near": false}
{"close": "second"}
{"input": "proximity", "near": true}
{"input": "openURL", "url": "orvo://page"}
{"input": "rotate", "orientation": 3}
)");
  Outcome result = run();
  ASSERT_EQ(result.status, 0) << testing::PrintToString(result.err);

  // Accelerometer input is given in units of gravity and printed multiplied by -9.81: x 0.5
  // becomes -4.905, y 0.25 becomes -2.4525 and z -1 becomes 9.81. A near proximity reading is
  // printed as 0 and a far one as -1.
  const std::vector<Json> expected{
      Json::parse(R"({"frame":"runtest","callbackId":"acc","result":{"status":1,
        "message":{"x":-4.905,"y":-2.4525,"z":9.81,"timestamp":0},"keepCallback":true}})"),
      Json::parse(R"({"frame":"runtest","callbackId":"watch",
        "result":{"status":1,"message":0,"keepCallback":true}})"),
      Json::parse(R"({"frame":"second","callbackId":"now",
        "result":{"status":1,"message":0,"keepCallback":false}})"),
      // The reading from another frame leaves the stream running; closing a frame ends it.
      Json::parse(R"({"frame":"runtest","callbackId":"watch",
        "result":{"status":1,"message":-1,"keepCallback":true}})"),
  };
  // Fatal, because the loop indexes the printed lines by the length of the expected list.
  ASSERT_EQ(result.out.size(), expected.size()) << testing::PrintToString(result.out);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(result.out[i]);
    // With exceptions turned off, a line that is not JSON comes back as a discarded value, which
    // the next check reports together with the traced text.
    Json line = Json::parse(result.out[i], nullptr, false);
    ASSERT_FALSE(line.is_discarded());
    if (i == 0) {
      // Milliseconds since 1970 on the real clock: after 2020, then set aside.
      Json& timestamp = line["result"]["message"]["timestamp"];
      ASSERT_TRUE(timestamp.is_number());
      EXPECT_GT(timestamp.get<double>(), 1.5e12);
      timestamp = 0;
    }
    // An ordered_json object compares its keys in order as well, so a line with the same members
    // in another order fails.
    EXPECT_EQ(line, expected[i]);
  }

  // The error stream can carry other messages too, so only the system event lines are picked out.
  // They are then compared as a whole list: a missing, extra or reordered event fails.
  std::vector<std::string> events;
  for (const auto& line : result.err) {
    if (line.starts_with("orvo-app: system event")) events.push_back(line);
  }
  EXPECT_EQ(events,
            (std::vector<std::string>{"orvo-app: system event 16", "orvo-app: system event 5",
                                      "orvo-app: system event 11"}));
}

// The bundled payments example: both channels, the applications' answers as input lines.
TEST_F(OrvoAppRunTest, RunsThePaymentsExample) {
  // Copying a folder onto one that exists puts its contents there, so the manifest lands directly
  // in the application folder.
  fs::copy(fs::path(ORVO_EXAMPLES_PATH) / "payments", app_, fs::copy_options::recursive);
  Outcome result = run();
  ASSERT_EQ(result.status, 0) << testing::PrintToString(result.err);
  // Keyed by callback, so the order in which the answers arrive does not matter; if a callback is
  // answered twice, the later answer stays.
  std::map<std::string, Json> answers;
  for (const std::string& text : result.out) {
    Json line = Json::parse(text, nullptr, false);
    ASSERT_FALSE(line.is_discarded()) << text;
    answers[line.value("callbackId", "")] = line["result"];
  }
  EXPECT_EQ(answers["channels"]["message"],
            Json::parse(R"([{"description":"支付宝","id":"alipay","serviceReady":true},
                            {"description":"WeChat","id":"wxpay","serviceReady":true}])"));
  EXPECT_EQ(answers["r1"]["status"], 1);
  EXPECT_EQ(answers["r1"]["message"]["channel"], "alipay");
  EXPECT_EQ(answers["r2"]["message"]["code"], 6001);
  EXPECT_EQ(answers["w1"]["message"], Json::parse(R"({"channel":"wxpay","rawdata":"demo"})"));
  EXPECT_EQ(answers["w2"]["message"]["code"], 9);
  EXPECT_EQ(answers["r3"]["message"]["code"], -3);
  // The six callbacks looked up above must be the whole map. Looking up an absent key adds an
  // empty entry, so a missing answer shows in the value checks and an extra one shows here.
  EXPECT_EQ(answers.size(), 6u) << testing::PrintToString(result.out);
}

// The files example as shipped: its device folder copied into the sandbox root.
TEST_F(OrvoAppRunTest, TheFilesExampleDigestsAndPicksDocuments) {
  const fs::path example = fs::path(ORVO_EXAMPLES_PATH) / "files";
  fs::copy(example / "manifest.json", app_ / "manifest.json");
  fs::copy(example / "main.jsonl", app_ / "main.jsonl");
  // fs::copy does not make missing parent folders, so the sandbox has to exist before the device
  // folder is copied into it. All this happens before the run, so that the application finds the
  // documents there.
  fs::create_directories(root_ / "sandbox");
  fs::copy(example / "device", root_ / "sandbox" / "device", fs::copy_options::recursive);
  Outcome result = run();
  ASSERT_EQ(result.status, 0) << testing::PrintToString(result.err);

  std::map<std::string, Json> answers;
  for (const auto& text : result.out) {
    Json line = Json::parse(text, nullptr, false);
    // A line that is not JSON contains no key and is skipped here like any line that is not a
    // callback's answer.
    if (line.contains("callbackId")) answers[line["callbackId"]] = line["result"];
  }
  EXPECT_EQ(answers["h"]["message"],
            (Json{{"digest", "2c65562fe8246ef1c0353af936bf899f51d2779f"}, {"size", 12}}));
  EXPECT_EQ(answers["m"]["message"]["digest"], "291e8fcc5faaa694a5d78e0464dd645a");
  const Json& files = answers["p"]["message"]["files"];
  // Fatal, since indexing a constant JSON array beyond its end is undefined. The paths are then
  // checked by their endings, because they begin with this test's temporary directory.
  ASSERT_EQ(files.size(), 3u) << answers["p"].dump();
  EXPECT_TRUE(files[0].get<std::string>().ends_with("/downloads/report.pdf"));
  EXPECT_TRUE(files[1].get<std::string>().ends_with("/downloads/plan.txt"));
  EXPECT_TRUE(files[2].get<std::string>().ends_with("/downloads/notes.txt"));
  EXPECT_EQ(answers["c"]["message"]["code"], 3);
}

TEST_F(OrvoAppRunTest, MalformedFilesExitWithStatusTwoNamingTheFileAndLine) {
  const std::string script = R"({"feature": "Proximity", "action": "stop"})";
  struct Case {
    const char* name;
    std::string manifest;
    std::string script;
    std::string message;  // after the application folder
  };
  const Case cases[] = {
      {"manifest syntax", "{\n  \"id\": \"x\",\n  \"name\": ,\n}", script, "/manifest.json:3: "},
      {"manifest without id", R"({"name": "x"})", script, "/manifest.json:1: \"id\" is missing"},
      {"manifest id leaving the sandbox", R"({"id": "../elsewhere"})", script,
       "/manifest.json:1: \"id\" is not a plain folder name"},
      {"script not JSON", kManifest, script + "\n{\"wait\": 10,\n",
       "/main.jsonl:2: not valid JSON"},
      {"script wait", kManifest, script + "\n\n{\"wait\": \"soon\"}\n",
       "/main.jsonl:3: \"wait\" takes a number of milliseconds"},
      {"script wait word", kManifest, script + "\n{\"wait\": \"later\"}\n",
       "/main.jsonl:2: \"wait\" takes a number of milliseconds or \"idle\""},
      {"script unknown input", kManifest, "{\"input\": \"shake\"}\n",
       "/main.jsonl:1: unknown input \"shake\""},
      {"script open url", kManifest, script + "\n{\"open\": \"f\", \"url\": 5}\n",
       "/main.jsonl:2: \"url\" is a text"},
      {"script nested deep", kManifest,
       script + "\n" + std::string(10'000, '[') + std::string(10'000, ']') + "\n",
       "/main.jsonl:2: nested deeper than 512 levels"},
      {"script deeper than the setting", R"({"id": "x", "settings": {"jsonMaxDepth": 3}})",
       R"({"feature": "Proximity", "action": "stop", "args": [[1]]})"
       "\n"
       R"({"feature": "Proximity", "action": "stop", "args": [[[1]]]})",
       "/main.jsonl:2: nested deeper than 3 levels"},
      {"manifest nested deep",
       R"({"id": "x", "settings": {"deep": )" + std::string(600, '[') + std::string(600, ']') +
           "}}",
       script, "/manifest.json:1: nested deeper than 512 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are written anew for each case, so nothing from the previous case's manifest or
    // script is left to cause the error.
    write("manifest.json", c.manifest);
    write("main.jsonl", c.script);
    Outcome result = run();
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_TRUE(mentions(result.err, "orvo-app: " + app_.string() + c.message))
        << testing::PrintToString(result.err);
  }
  // The refused id must not have led to a folder of that name inside the sandbox.
  EXPECT_FALSE(fs::exists(root_ / "sandbox" / "elsewhere"));
}

// Of the three proximity and accelerometer inputs only `"near": true` has a usable value, so just
// one line is printed, with message 0. The two orientations are numbers far outside the range of
// any integer type, and the run must still end with status 0.
TEST_F(OrvoAppRunTest, InputsOfTheWrongTypeCountAsAbsent) {
  write("manifest.json", kManifest);
  write("main.jsonl", R"({"feature": "Proximity", "action": "start", "args": ["watch"]}
{"input": "proximity", "near": "yes"}
{"input": "proximity", "near": true}
{"input": "accelerometer", "x": "high"}
{"input": "rotate", "orientation": 1e308}
{"input": "rotate", "orientation": -1e308}
)");
  Outcome result = run();
  ASSERT_EQ(result.status, 0) << testing::PrintToString(result.err);
  ASSERT_EQ(result.out.size(), 1U) << testing::PrintToString(result.out);
  EXPECT_EQ(Json::parse(result.out[0])["result"]["message"], 0);
}

// Each chunk state is printed with the whole text so far, byte for byte the line the page's
// answer makes, however the application hands the text on.
TEST_F(OrvoAppRunTest, PrintsEachDownloadStateWithTheWholeTextSoFar) {
  LoopbackHttpServer server;
  // The text holds what JSON must escape (quotes, a newline, a backslash, a control character) and
  // one character of three UTF-8 bytes. It is 15 characters but 17 bytes, and `revSize` is
  // expected to be the byte count.
  const std::string body = "line \"one\"\n\xE4\xB8\xAD\\ \x01";
  server.route("/t", LoopbackHttpServer::Response::text(body));
  write("manifest.json",
        R"({"id": "xhr", "name": "XHR", "features": {"XMLHttpRequest": "NXXHR"}})");
  const Json open{
      {"feature", "XMLHttpRequest"}, {"action", "open"}, {"args", {"r", "GET", server.url("/t")}}};
  const Json send{{"feature", "XMLHttpRequest"}, {"action", "send"}, {"args", {"r", "cb"}}};
  write("main.jsonl", open.dump() + "\n" + send.dump() + "\n");
  Outcome result = run();
  ASSERT_EQ(result.status, 0) << testing::PrintToString(result.err);
  ASSERT_EQ(result.out.size(), 3u) << testing::PrintToString(result.out);
  // Builds the expected line and dumps it to text, so the comparison covers key order and
  // escaping, not just the values.
  const auto line = [](Json message, bool keep) {
    return Json{
        {"frame", "xhr"},
        {"callbackId", "cb"},
        {"result", {{"status", 1}, {"message", std::move(message)}, {"keepCallback", keep}}}}
        .dump();
  };
  EXPECT_EQ(result.out[1],
            line({{"readyState", 3}, {"responseText", body}, {"revSize", body.size()}}, true));
  // The closing state carries no text, only the size, and gives up the callback with
  // `keepCallback` false.
  EXPECT_EQ(result.out[2], line({{"readyState", 4}, {"revSize", body.size()}}, false));
}

// The contacts example as shipped: its device data reaches the sandbox, and a contact saved
// in one run is found by the next.
TEST_F(OrvoAppRunTest, TheContactsExamplePersistsASavedContactAcrossRuns) {
  const char* fixtures = std::getenv("ORVO_FIXTURES");
  ASSERT_NE(fixtures, nullptr);
  fs::copy(fs::path(fixtures) / ".." / ".." / "examples" / "contacts", app_,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Collects the display names from each answer to one callback, in printed order. Lines that are
  // not JSON or belong to another callback are passed over.
  auto namesFound = [](const Outcome& outcome, const std::string& callbackId) {
    std::vector<std::string> names;
    for (const std::string& text : outcome.out) {
      const Json line = Json::parse(text, nullptr, false);
      if (line.is_discarded() || line.value("callbackId", "") != callbackId) continue;
      for (const Json& contact : line["result"]["message"]) names.push_back(contact["displayName"]);
    }
    return names;
  };
  const Outcome first = run();
  ASSERT_EQ(first.status, 0) << testing::PrintToString(first.err);
  EXPECT_TRUE(fs::is_regular_file(root_ / "sandbox" / "device" / "contacts.sqlite"));
  // The callback "s" finds one name in the first run, and "again" finds Joan Jordan too. In the
  // second run "s" already finds both, which it can only do if the saved contact was kept in the
  // sandbox.
  EXPECT_EQ(namesFound(first, "s"), std::vector<std::string>{"Anna Jones"});
  EXPECT_EQ(namesFound(first, "folded"), std::vector<std::string>{"José Álvarez"});
  EXPECT_EQ(namesFound(first, "again"), (std::vector<std::string>{"Anna Jones", "Joan Jordan"}));
  const Outcome second = run();
  ASSERT_EQ(second.status, 0) << testing::PrintToString(second.err);
  EXPECT_EQ(namesFound(second, "s"), (std::vector<std::string>{"Anna Jones", "Joan Jordan"}));
}

// The bundled demo as shipped, run twice in one sandbox: every step answers success but the
// deliberate unknown action, and the stored value written by the first run is read by the
// second.
TEST_F(OrvoAppRunTest, TheBundledDemoTourSucceedsStepByStepAndKeepsItsStoredValue) {
  fs::copy(fs::path(ORVO_EXAMPLES_PATH) / "demo", app_, fs::copy_options::recursive);
  struct Tour {
    std::map<std::string, Json> answers;  // the last answer of each callback
    std::vector<std::string> failures;    // every answer but success, as printed
    std::vector<Json> stored;             // what the page read with Storage.getItem
    std::vector<Json> script;             // what the page's own script answered
    std::vector<Json> windows;            // what the windows' synchronous calls answered
  };
  // Sorts each printed line into the first group that fits. A failed answer is recorded in
  // `answers` and in `failures`, so it still shows if a later answer for the same callback
  // replaces it in the map.
  auto tourOf = [](const Outcome& outcome) {
    Tour tour;
    for (const std::string& text : outcome.out) {
      const Json line = Json::parse(text, nullptr, false);
      if (line.is_discarded()) {
        // The lambda returns a value, so a fatal ASSERT cannot be used in it; this records the
        // failure and goes on with the next line.
        ADD_FAILURE() << text;
      } else if (line.contains("callbackId")) {
        tour.answers[line["callbackId"]] = line["result"];
        if (line["result"]["status"] != 1) tour.failures.push_back(text);
      } else if (line.value("sync", "") == "Storage.getItem") {
        tour.stored.push_back(line["value"]);
      } else if (line.contains("js") && line.value("frame", "") == "demo") {
        tour.script.push_back(line["js"]);
      } else if (line.value("sync", "") == "UI.syncExecMethod") {
        tour.windows.push_back(line["value"]);
      }
    }
    return tour;
  };
  const std::vector<std::string> steps{
      "folder", "file",     "write",       "read",    "digest",  "picture",  "shrink", "zip",
      "unzip",  "unzipped", "remove",      "cache",   "people",  "channels", "here",   "acc",
      "now",    "watch",    "recorded",    "played",  "preview", "menu",     "shot",   "saved",
      "clip",   "captured", "bitmapSaved", "loading", "rc"};
  for (const char* pass : {"first run", "second run"}) {
    SCOPED_TRACE(pass);
    const Outcome outcome = run();
    ASSERT_EQ(outcome.status, 0) << testing::PrintToString(outcome.err);
    const Tour tour = tourOf(outcome);
    for (const std::string& step : steps) EXPECT_TRUE(tour.answers.contains(step)) << step;
    ASSERT_EQ(tour.failures.size(), 1u) << testing::PrintToString(tour.failures);
    EXPECT_EQ(Json::parse(tour.failures[0])["callbackId"], "missing");
    // The 29 steps and the deliberate "missing" call make 30 callbacks. Together with the loop
    // above this rules out both a lost step and an unlisted one.
    EXPECT_EQ(tour.answers.size(), steps.size() + 1) << testing::PrintToString(outcome.out);
    EXPECT_EQ(tour.answers.at("read")["message"], "Hello from the Orvo tour");
    EXPECT_EQ(tour.answers.at("digest")["message"],
              (Json{{"digest", "316f3fe9413a9963839111b97f032b10f60d2751"}, {"size", 24}}));
    EXPECT_EQ(tour.answers.at("shrink")["message"]["w"], 160);
    EXPECT_EQ(tour.script, (std::vector<Json>{Json::array({"Orvo tour", true, 42})}));
    EXPECT_EQ(tour.answers.at("recorded")["message"], "_doc/tour/voice.amr");
    EXPECT_EQ(tour.answers.at("played")["message"], 0);
    ASSERT_EQ(tour.stored.size(), 2u);
    EXPECT_EQ(tour.stored[1], "string:kept in the sandbox");
    // The page reads the value twice in each run. In the first run the earlier read finds nothing
    // and gives "null:"; in the second it already gives the value kept from the first run.
    EXPECT_EQ(tour.stored[0], pass == std::string("first run") ? "null:" : tour.stored[1]);
    // The tour's later stops: the preview's long press on the second image, the menu's second
    // row, the camera's files, the native page's answers (null from the main thread).
    EXPECT_EQ(tour.answers.at("preview")["message"]["index"], 1);
    EXPECT_EQ(tour.answers.at("menu")["message"], (Json{{"index", 1}}));
    EXPECT_EQ(tour.answers.at("shot")["message"], "_doc/shot.jpg");
    EXPECT_EQ(tour.answers.at("clip")["message"], "_doc/clip.mp4");
    EXPECT_EQ(tour.answers.at("rc")["message"], (Json{{"rendered", true}}));
    EXPECT_EQ(tour.windows, (std::vector<Json>{"Two!", nullptr, 42}));
    for (const char* name : {"tour-menu.png", "tour-map.png", "tour-drawing.png", "tour-video.png",
                             "tour-loading.png"}) {
      // file_size throws for a file that does not exist, so a missing snapshot fails the test just
      // as an empty one does.
      EXPECT_GT(fs::file_size(root_ / "sandbox" / "snapshots" / name), 0u) << name;
    }
  }
}
// The bundled windows example: a window slides in below the top fifth and takes its title
// from page script.
TEST_F(OrvoAppRunTest, RunsTheWindowsExample) {
  fs::copy(fs::path(ORVO_EXAMPLES_PATH) / "windows", app_, fs::copy_options::recursive);
  Outcome result = run();
  ASSERT_EQ(result.status, 0) << testing::PrintToString(result.err);
  std::vector<Json> lines;
  for (const std::string& text : result.out) lines.push_back(Json::parse(text));
  const std::vector<Json> expected{
      Json::parse(R"({"frame":"windows","callbackId":"shown",
                      "result":{"status":1,"message":null,"keepCallback":false}})"),
      Json::parse(R"({"frame":"w2","js":42})"),
      Json::parse(R"({"frame":"windows","callbackId":"w2cb","result":{"status":1,
                      "message":{"evt":"titleUpdate","args":{"title":"Two"}},"keepCallback":true}})")};
  // The whole list is compared, so the order of the three lines is part of the check: the shown
  // answer, the script's value, then the title update.
  EXPECT_EQ(lines, expected) << testing::PrintToString(result.out);
  EXPECT_GT(fs::file_size(root_ / "sandbox" / "snapshots" / "two.png"), 0u);
}

// The back key closes the top window a page made; an opened frame comes to the front.
TEST_F(OrvoAppRunTest, TheBackKeyAndOpenGoThroughTheWindows) {
  write("manifest.json", R"({"id": "keys", "name": "Keys", "features": {"UI": "NXUI"}})");
  write(
      "main.jsonl",
      R"({"feature":"UI","action":"execMethod","args":["NWindow","NWindow",["w",["w.html",{},"wcb","_www/main.jsonl"]]]}
{"feature":"UI","action":"execMethod","args":["NWindow","addEventListener",["w",["close"]]]}
{"feature":"UI","action":"execMethod","args":["NWindow","show",["w",["none",0]]]}
{"input":"key","key":"back"}
{"input":"key","key":"home"}
{"open":"second"}
{"feature":"UI","action":"syncExecMethod","args":["NWindow","getTopWebview",[]],"sync":true}
)");
  Outcome result = run();
  ASSERT_EQ(result.status, 0) << testing::PrintToString(result.err);
  // Two lines are expected from seven actions. The back key yields the close event the script
  // subscribed to on "w", and the last call yields the top window, by then the frame "second". The
  // unknown key "home" only leaves a message on the error stream and does not stop the script.
  ASSERT_EQ(result.out.size(), 2u) << testing::PrintToString(result.out);
  EXPECT_EQ(Json::parse(result.out[0])["result"]["message"], Json({{"evt", "close"}}));
  EXPECT_EQ(Json::parse(result.out[1])["value"]["uuid"], "second");
  EXPECT_TRUE(mentions(result.err, "no key \"home\""));
}

// The bundled native-page example: a native-rendered page's synchronous call waits on its own
// thread for another window's script, which the launch frame's main thread cannot; then the
// page's own script answers a module call from the launch frame.
TEST_F(OrvoAppRunTest, RunsTheNativePageExample) {
  fs::copy(fs::path(ORVO_EXAMPLES_PATH) / "nativepage", app_, fs::copy_options::recursive);
  Outcome result = run();
  ASSERT_EQ(result.status, 0) << testing::PrintToString(result.err);
  std::vector<Json> lines;
  for (const std::string& text : result.out) lines.push_back(Json::parse(text));
  // Fatal, because the sort below takes the first three lines without checking that they exist.
  ASSERT_EQ(lines.size(), 6U) << testing::PrintToString(result.out);
  // The render check's answer races the evaluation the page's thread asked the main thread for.
  std::sort(lines.begin(), lines.begin() + 3,
            [](const Json& a, const Json& b) { return a.dump() < b.dump(); });
  const std::vector<Json> expected{
      Json::parse(R"({"frame":"nativepage","callbackId":"rc",
                      "result":{"status":1,"message":{"rendered":true},"keepCallback":false}})"),
      Json::parse(R"({"frame":"np","sync":"UI.syncExecMethod","value":"Two!"})"),
      Json::parse(R"({"frame":"w2","script":"document.title + '!'"})"),
      Json::parse(R"({"frame":"nativepage","sync":"UI.syncExecMethod","value":null})"),
      Json::parse(R"({"frame":"np","js":"ready"})"),
      Json::parse(R"({"frame":"nativepage","sync":"UI.syncExecMethod","value":42})"),
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace
