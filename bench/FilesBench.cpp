// The file module beside the command-line tools that do the same work, in one run: a listing
// of 50,000 entries (`ls -f`), a copy of a tree of 10,000 files (`cp -r`) and the Base64 of
// 100 MB (`base64 -w 0`). Each side runs a few times; the best times and their ratio are
// printed, with the peak memory of the Base64 answer against the size of its text.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchProcess.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRAppContext.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/NSRunLoop.h"

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kRuns = 5;
constexpr int kEntries = 50'000;
constexpr int kTreeFolders = 100;
constexpr int kTreeFilesPerFolder = 100;
constexpr std::size_t kBase64Bytes = 100 * 1024 * 1024;

using Medians = BenchMedians;

Medians alternated(const std::function<double()>& plugin, const std::function<double()>& tool,
                   const std::function<void()>& prepare = {}) {
  return ::alternated(kRuns, plugin, tool, prepare);
}

void report(const std::string& what, const Medians& times) {
  BenchReport::info(what, times.ours, times.tool, "ms");
}

class Bench {
 public:
  explicit Bench(const fs::path& sandbox)
      : context_(MVRAppContext::make(MVRAppInfo::make("Bench", "", sandbox.string()),
                                     Json{{"File", "NXFile"}}, {})),
        doc_(context_->appInfo()->documentPath()) {}
  ~Bench() { context_->appWindow()->closeAll(); }

  // One call through the host's road, timed up to its answer; the answer is checked after the
  // clock stopped (and after `measure`), then the frame and the answer it keeps go.
  double call(const std::string& action, Json values, const std::function<void()>& measure = {}) {
    auto frame = context_->appWindow()->openFrame("bench", "bench", "");
    double elapsed = millis([&] {
      MVRPluginDispatcher::exec(frame, "File", action, Json{"cb", std::move(values)});
      NSRunLoop::main().runUntilIdle();
    });
    if (measure) measure();
    Json transcript = frame->transcript();
    if (transcript.size() != 1 || transcript[0]["result"]["status"] != 1)
      std::fprintf(stderr, "%s: no success\n", action.c_str());
    context_->appWindow()->closeFrame("bench");
    return elapsed;
  }

  void listing() {
    const std::string folder = doc_ + "/many";
    fs::create_directories(folder);
    for (int i = 0; i < kEntries; ++i)
      std::ofstream(folder + "/entry-" + std::to_string(i) + ".txt");
    report("files readEntries 50k entries vs ls -f",
           alternated([&] { return call("readEntries", Json{folder}); },
                      [&] { return millis([&] {
                              runTool({"ls", "-f", folder});
                            }); }));
  }

  void copyTree() {
    const std::string tree = doc_ + "/tree";
    for (int d = 0; d < kTreeFolders; ++d) {
      fs::create_directories(tree + "/d" + std::to_string(d));
      for (int f = 0; f < kTreeFilesPerFolder; ++f) {
        std::ofstream(tree + "/d" + std::to_string(d) + "/f" + std::to_string(f) + ".txt")
            << std::string(1024, 'x');
      }
    }
    const std::string copy = doc_ + "/copy";
    auto clean = [&] { fs::remove_all(copy); };
    report("files copyTo 10k-file tree vs cp -r",
           alternated(
               [&] {
                 return call("copyTo", Json{tree, doc_, "copy"});
               },
               [&] { return millis([&] {
                       runTool({"cp", "-r", tree, copy});
                     }); }, clean));
    clean();
  }

  void base64() {
    const std::string file = doc_ + "/big.zip";
    {
      std::ofstream out(file, std::ios::binary);
      std::string block(1024 * 1024, '\0');
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
      for (std::size_t written = 0; written < kBase64Bytes; written += block.size()) out << block;
    }
    long peakOverBase = 0;
    report("files readAsBase64 100 MB vs base64 -w 0",
           alternated(
               [&] {
                 long base = kilobytes("VmRSS:");
                 resetPeakMemory();
                 return call("readAsBase64", Json{file}, [&] {
                   peakOverBase = std::max(peakOverBase, kilobytes("VmHWM:") - base);
                 });
               },
               [&] { return millis([&] {
                       runTool({"base64", "-w", "0", file});
                     }); }));
    const double output = static_cast<double>((kBase64Bytes + 2) / 3 * 4) / 1024.0;
    std::printf("%-34s peak %.0f MB over the start for %.0f MB of Base64 (%.2fx)\n", "",
                static_cast<double>(peakOverBase) / 1024.0, output / 1024.0,
                static_cast<double>(peakOverBase) / output);
  }

 private:
  Ref<MVRAppContext> context_;
  std::string doc_;
};
}  // namespace

// Arguments name the cases to run ("listing", "copy", "base64"); none runs them all.
int main(int argc, char** argv) {
  std::vector<std::string> cases(argv + 1, argv + argc);
  auto wanted = [&](const char* name) {
    return cases.empty() || std::find(cases.begin(), cases.end(), name) != cases.end();
  };
  NSRunLoop::main().bindToCurrentThread();
  std::string pattern = (fs::temp_directory_path() / "orvo-files-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path sandbox(pattern);
  {
    Bench bench(sandbox);
    if (wanted("listing")) bench.listing();
    if (wanted("copy")) bench.copyTree();
    if (wanted("base64")) bench.base64();
  }
  fs::remove_all(sandbox);
  return 0;
}
