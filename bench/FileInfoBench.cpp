// The file module's information actions beside the command-line tools that answer the same,
// in one run: getFileInfo: of a large file against md5sum and sha1sum (the file is made here;
// its size is the first argument in MB, default 256, which runs in seconds: a 1 GB file
// takes about four times as long), getVideoInfo: of a 10-second 720p clip against ffprobe, and
// getImageInfo: of a 24-megapixel JPEG against vipsheader. Needs ffmpeg, vips and the
// coreutils digests.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
constexpr long kDefaultDigestMB = 256;

bool shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

class Bench {
 public:
  explicit Bench(const fs::path& sandbox)
      : context_(MVRAppContext::make(MVRAppInfo::make("Bench", "", sandbox.string()),
                                     Json{{"File", "NXFile"}}, {})),
        doc_(context_->appInfo()->documentPath()) {}
  ~Bench() { context_->appWindow()->closeAll(); }

  // One call through the host's road, timed up to its answer (ms); the answer is checked after.
  double call(const std::string& action, const Json& arguments) {
    auto frame = context_->appWindow()->openFrame("bench", "bench", "");
    const double elapsed = millis([&] {
      MVRPluginDispatcher::exec(frame, "File", action, arguments);
      NSRunLoop::main().runUntilIdle(600);
    });
    Json transcript = frame->transcript();
    if (transcript.size() != 1 || transcript[0]["result"]["status"] != 1) {
      std::fprintf(stderr, "%s: no success: %s\n", action.c_str(), transcript.dump().c_str());
    }
    context_->appWindow()->closeFrame("bench");
    return elapsed;
  }

  void digests(long megabytes) {
    const std::string file = doc_ + "/big.bin";
    {
      std::ofstream out(file, std::ios::binary);
      std::string block(1024 * 1024, '\0');
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 % 251);
      for (long written = 0; written < megabytes; ++written) out << block;
    }
    const std::string size = std::to_string(megabytes) + " MB";
    for (const auto& [word, tool] : {std::pair{"md5", "md5sum"}, std::pair{"sha1", "sha1sum"}}) {
      const BenchMedians times = alternated(
          kRuns,
          [&] {
            return call("getFileInfo", Json{"cb", {{"filePath", file}, {"digestAlgorithm", word}}});
          },
          [&, tool = std::string(tool)] { return millis([&] {
                                            runTool({tool, file});
                                          }); });
      BenchReport::ratio("files getFileInfo " + std::string(word) + " " + size + " vs " + tool,
                         times.ours, times.tool, "ms", 1.1);
    }
    fs::remove(file);
  }

  void video() {
    const std::string clip = doc_ + "/clip.mp4";
    if (!shell("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=10 "
               "-f lavfi -i sine=frequency=440:duration=10 -c:v libx264 -preset ultrafast "
               "-pix_fmt yuv420p -c:a aac -metadata title=Bench '" +
               clip + "'")) {
      std::fprintf(stderr, "file info bench: cannot make the clip (is ffmpeg installed?)\n");
      std::exit(1);
    }
    const BenchMedians times = alternated(
        kRuns,
        [&] {
          return call("getVideoInfo", Json{"cb", {{"filePath", clip}}});
        },
        [&] {
          return millis([&] {
            runTool({"ffprobe", "-v", "error", "-show_format", "-show_streams", clip});
          });
        });
    BenchReport::ratio("files getVideoInfo 720p 10 s vs ffprobe", times.ours, times.tool, "ms",
                       1.0);
  }

  void image() {
    const std::string picture = doc_ + "/big.jpg";
    if (!shell("vips gaussnoise '" + picture + "' 6000 4000")) {
      std::fprintf(stderr, "file info bench: cannot make the picture (is vips installed?)\n");
      std::exit(1);
    }
    const BenchMedians times = alternated(
        kRuns,
        [&] {
          return call("getImageInfo", Json{"cb", picture, ""});
        },
        [&] { return millis([&] {
                runTool({"vipsheader", picture});
              }); });
    BenchReport::ratio("files getImageInfo 24 MP JPEG vs vipsheader", times.ours, times.tool, "ms",
                       1.5);
  }

 private:
  Ref<MVRAppContext> context_;
  std::string doc_;
};
}  // namespace

// Arguments: the digest file's size in MB, then the cases to run ("digest", "video", "image");
// no case runs them all.
int main(int argc, char** argv) {
  long megabytes = kDefaultDigestMB;
  std::vector<std::string> cases;
  for (int i = 1; i < argc; ++i) {
    const long number = std::atol(argv[i]);
    if (number > 0) {
      megabytes = number;
    } else {
      cases.emplace_back(argv[i]);
    }
  }
  auto wanted = [&](const char* name) {
    return cases.empty() || std::find(cases.begin(), cases.end(), name) != cases.end();
  };
  NSRunLoop::main().bindToCurrentThread();
  std::string pattern = (fs::temp_directory_path() / "orvo-file-info-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path sandbox(pattern);
  {
    Bench bench(sandbox);
    if (wanted("digest")) bench.digests(megabytes);
    if (wanted("video")) bench.video();
    if (wanted("image")) bench.image();
  }
  fs::remove_all(sandbox);
  return 0;
}
