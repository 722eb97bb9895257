// Packing and unpacking through the zip module's page calls beside the `zip -r` and `unzip`
// command lines in the same run: a tree of 10,000 small files and one 200 MB file, both
// compressible text. Prints the median times of each and the ratio (ours / theirs).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRAppContext.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/NSRunLoop.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Each tree is timed three times on both sides and the median is reported, so one slow round does
// not set the figure.
constexpr int kRounds = 3;
constexpr int kSmallFiles = 10'000;
constexpr std::size_t kBigFileBytes = 200u << 20;

// Words drawn by a fixed xorshift: text that deflate shrinks about threefold.
class TextMaker {
 public:
  std::string make(std::size_t bytes) {
    static const char* const kWords[] = {"archive", "page", "native",  "module", "frame",
                                         "value",   "zip",  "deflate", "entry",  "folder",
                                         "path",    "the",  "of",      "and",    "to"};
    std::string text;
    // The last pass can overshoot by at most 12 bytes: it starts one short of the target and adds
    // up to 13, a seven-letter word, a separator and five digits. The 16 spare bytes therefore
    // spare the string a reallocation.
    text.reserve(bytes + 16);
    while (text.size() < bytes) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      text += kWords[state_ % std::size(kWords)];
      text += (state_ >> 8) % 11 == 0 ? '\n' : ' ';
      // The stray numbers break up the repetition of the fifteen words, so the text does not
      // shrink as far as a pure word list would.
      if ((state_ >> 16) % 5 == 0) text += std::to_string(state_ % 100'000);
    }
    text.resize(bytes);
    return text;
  }

 private:
  // The seed must not be zero, since xorshift maps zero to zero and would then draw the same word
  // forever. Being fixed, it gives the same text on each run, which keeps results comparable.
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void makeTrees(const fs::path& doc) {
  TextMaker maker;
  for (int i = 0; i < kSmallFiles; ++i) {
    // A hundred files go to each folder: file 1234 lands in small/d12/1234.txt.
    fs::path file = doc / "small" / ("d" + std::to_string(i / 100)) / (std::to_string(i) + ".txt");
    // Sizes run from 200 to 3999 bytes without order: file 102 gets 3974 bytes, and file 103 wraps
    // round to 211.
    writeFile(file, maker.make(200 + (i * 37) % 3800));
  }
  fs::create_directories(doc / "big");
  std::ofstream big(doc / "big" / "big.txt", std::ios::binary);
  // Written in 200 pieces of 1 MiB, so the whole text is never in memory. The shared maker carries
  // its state on, so the pieces differ.
  for (std::size_t done = 0; done < kBigFileBytes; done += 1u << 20) big << maker.make(1u << 20);
}

// A failed run ends the process, since its time would mean nothing. The exit skips the clean-up at
// the end of main, and the sandbox stays until the next start removes it.
double secondsOf(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  if (!work()) {
    std::fprintf(stderr, "zip bench: a run failed\n");
    std::exit(1);
  }
  return secondsSince(start);
}

// Succeeds on exit status 0 alone, so a tool that ends with a warning status counts as failed.
bool shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

class Plugin {
 public:
  explicit Plugin(const fs::path& sandbox)
      : context_(MVRAppContext::make(MVRAppInfo::make("ZipBench", "", sandbox.string()),
                                     Json{{"Zip", "NXZip"}}, Json::object())),
        frame_(context_->appWindow()->openFrame("main", "main", "")) {}

  fs::path doc() const { return context_->appInfo()->documentPath(); }

  // Runs one plugin action as a page would and waits for it by pumping the main run loop on this
  // thread, so a measured time covers dispatch, work and reply.
  bool call(const std::string& action, const std::string& from, const std::string& to) {
    std::string callbackId = "cb" + std::to_string(++calls_);
    MVRPluginDispatcher::exec(frame_, "Zip", action, Json{from, to, callbackId});
    NSRunLoop::main().runUntilIdle(3600);
    Json last = frame_->transcript().back();
    // The fresh id ties the last transcript entry to this call. An older reply left at the end
    // fails the match, and its status is not looked at.
    return last.value("callbackId", "") == callbackId && last["result"]["status"] == 1;
  }

 private:
  Ref<MVRAppContext> context_;
  Ref<MVRCoreAppFrame> frame_;
  int calls_ = 0;
};

void compare(Plugin& plugin, const std::string& tree) {
  fs::path doc = plugin.doc();
  std::vector<double> ourZip, theirZip, ourUnzip, theirUnzip;
  for (int round = 0; round < kRounds; ++round) {
    // Leftovers go before the clocks start: zip would update an existing archive instead of
    // writing a new one, and unzip would stop to ask about existing files.
    for (const char* stale : {"ours.zip", "theirs.zip", "ours", "theirs"})
      fs::remove_all(doc / stale);
    ourZip.push_back(
        secondsOf([&] { return plugin.call("compress", "_doc/" + tree, "_doc/ours.zip"); }));
    // Changing into the tree stores names relative to it, and "../theirs.zip" puts the archive
    // beside the tree so that it does not pack itself.
    theirZip.push_back(secondsOf(
        [&] { return shell("cd '" + (doc / tree).string() + "' && zip -q -r ../theirs.zip ."); }));
    ourUnzip.push_back(
        secondsOf([&] { return plugin.call("decompress", "_doc/ours.zip", "_doc/ours"); }));
    theirUnzip.push_back(secondsOf([&] {
      return shell("unzip -q '" + (doc / "theirs.zip").string() + "' -d '" +
                   (doc / "theirs").string() + "'");
    }));
  }
  auto report = [&tree](const char* what, double ours, double theirs) {
    BenchReport::info(std::string(what) + " " + tree + " vs " + what + " command", ours * 1000,
                      theirs * 1000, "ms");
  };
  report("zip", median(ourZip), median(theirZip));
  report("unzip", median(ourUnzip), median(theirUnzip));
  // The archives of the last round are still there. Their sizes show whether a faster time was
  // bought with weaker compression.
  std::printf("       %-5s archive ours %ju bytes, zip tools %ju bytes\n", tree.c_str(),
              static_cast<std::uintmax_t>(fs::file_size(doc / "ours.zip")),
              static_cast<std::uintmax_t>(fs::file_size(doc / "theirs.zip")));
}

}  // namespace

int main() {
  if (!shell("command -v zip >/dev/null && command -v unzip >/dev/null")) {
    std::fprintf(stderr, "zip bench: needs the zip and unzip command lines\n");
    return 1;
  }
  // Must come before the plugin is used, because its calls pump the main run loop from this
  // thread.
  NSRunLoop::main().bindToCurrentThread();
  fs::path sandbox = fs::temp_directory_path() / "orvo-zip-bench";
  fs::remove_all(sandbox);
  Plugin plugin(sandbox);
  makeTrees(plugin.doc());
  compare(plugin, "small");
  compare(plugin, "big");
  fs::remove_all(sandbox);
  return 0;
}
