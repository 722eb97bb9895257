// The file module beside the command-line tools that do the same work, in one run: a listing
// of 50,000 entries (`ls -f`), a copy of a tree of 10,000 files (`cp -r`) and the Base64 of
// 100 MB (`base64 -w 0`). Each side runs a few times; the best times and their ratio are
// printed, with the peak memory of the Base64 answer against the size of its text.
// The information actions, against their targets: getFileInfo: of a large file made here
// against md5sum and sha1sum (its size in MB is a numeric argument, default 256, which runs in
// seconds: 1 GB takes about four times as long), getVideoInfo: of a 10-second 720p clip
// against ffprobe, and getImageInfo: of a 24-megapixel JPEG against vipsheader. Needs ffmpeg
// and vips.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRAppContext.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/NSRunLoop.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kRuns = 5;
constexpr int kEntries = 50'000;
constexpr int kTreeFolders = 100;
constexpr int kTreeFilesPerFolder = 100;
constexpr std::size_t kBase64Bytes = 100 * 1024 * 1024;
constexpr long kDefaultDigestMB = 256;

struct Medians {
  double plugin;
  double tool;
};

// The plugin's and the tool's runs alternate; each answers its own time in milliseconds, and
// `prepare` runs untimed before each. Medians of the runs.
Medians alternated(const std::function<double()>& plugin, const std::function<double()>& tool,
                   const std::function<void()>& prepare = {}) {
  std::vector<double> pluginTimes;
  std::vector<double> toolTimes;
  for (int run = 0; run < kRuns; ++run) {
    if (prepare) prepare();
    pluginTimes.push_back(plugin());
    if (prepare) prepare();
    toolTimes.push_back(tool());
  }
  return {median(pluginTimes), median(toolTimes)};
}

// Runs a tool with its output thrown away, as a shell would with "> /dev/null".
void runTool(std::vector<std::string> arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "%s failed\n", argv[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void report(const std::string& what, const Medians& times) {
  BenchReport::info(what, times.plugin, times.tool, "ms");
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
    return callWith(action, Json{"cb", std::move(values)}, measure);
  }
  double callWith(const std::string& action, Json arguments,
                  const std::function<void()>& measure = {}) {
    auto frame = context_->appWindow()->openFrame("bench", "bench", "");
    double elapsed = millis([&] {
      MVRPluginDispatcher::exec(frame, "File", action, std::move(arguments));
      NSRunLoop::main().runUntilIdle(600);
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
    writePattern(file, kBase64Bytes);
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

  void digests(long megabytes) {
    const std::string file = doc_ + "/digest.bin";
    writePattern(file, static_cast<std::size_t>(megabytes) * 1024 * 1024);
    const std::string size = std::to_string(megabytes) + " MB";
    for (const auto& [word, tool] : {std::pair{"md5", "md5sum"}, std::pair{"sha1", "sha1sum"}}) {
      const Medians times = alternated(
          [&] {
            return fileInfo(Json{{"filePath", file}, {"digestAlgorithm", word}});
          },
          [&, tool = std::string(tool)] { return millis([&] {
                                            runTool({tool, file});
                                          }); });
      BenchReport::ratio("files getFileInfo " + std::string(word) + " " + size + " vs " + tool,
                         times.plugin, times.tool, "ms", 1.1);
    }
    fs::remove(file);
  }

  void video() {
    const std::string clip = doc_ + "/clip.mp4";
    make(
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=10 -f lavfi "
        "-i sine=frequency=440:duration=10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p "
        "-c:a aac -metadata title=Bench '" +
        clip + "'");
    const Medians times = alternated(
        [&] {
          return callWith("getVideoInfo", Json{"cb", {{"filePath", clip}}});
        },
        [&] {
          return millis([&] {
            runTool({"ffprobe", "-v", "error", "-show_format", "-show_streams", clip});
          });
        });
    BenchReport::ratio("files getVideoInfo 720p 10 s vs ffprobe", times.plugin, times.tool, "ms",
                       1.0);
  }

  void image() {
    const std::string picture = doc_ + "/big.jpg";
    make("vips gaussnoise '" + picture + "' 6000 4000");
    const Medians times = alternated(
        [&] {
          return callWith("getImageInfo", Json{"cb", picture, ""});
        },
        [&] { return millis([&] {
                runTool({"vipsheader", picture});
              }); });
    BenchReport::ratio("files getImageInfo 24 MP JPEG vs vipsheader", times.plugin, times.tool,
                       "ms", 1.5);
  }

 private:
  double fileInfo(Json options) { return callWith("getFileInfo", Json{"cb", std::move(options)}); }

  // Bytes that neither compress nor repeat in short runs, whole megabytes at a time.
  static void writePattern(const std::string& file, std::size_t bytes) {
    std::ofstream out(file, std::ios::binary);
    std::string block(1024 * 1024, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
    for (std::size_t written = 0; written < bytes; written += block.size()) out << block;
  }

  static void make(const std::string& command) {
    if (std::system(command.c_str()) == 0) return;
    std::fprintf(stderr, "files bench: cannot run %s\n", command.c_str());
    std::exit(1);
  }

  Ref<MVRAppContext> context_;
  std::string doc_;
};
}  // namespace

// Arguments name the cases to run ("listing", "copy", "base64", "digest", "video", "image");
// none runs them all. A number sets the digest file's size in MB.
int main(int argc, char** argv) {
  long digestMB = kDefaultDigestMB;
  std::vector<std::string> cases;
  for (int i = 1; i < argc; ++i) {
    if (std::atol(argv[i]) > 0) {
      digestMB = std::atol(argv[i]);
    } else {
      cases.emplace_back(argv[i]);
    }
  }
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
    if (wanted("digest")) bench.digests(digestMB);
    if (wanted("video")) bench.video();
    if (wanted("image")) bench.image();
  }
  fs::remove_all(sandbox);
  return 0;
}
