// Compressing a 1080p, 10-second clip to the "low" settings (576x324, 25 fps, 1.5 Mbit/s,
// H.264 + AAC), beside the ffmpeg command line with the same settings in the same run.
// Needs the `ffmpeg` command line, which also makes the clip. Prints both times and the ratio.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/media/VideoTranscoder.h"

namespace {

// An odd number, so the median has a single middle run.
constexpr int kRounds = 3;
// Goes to both encoders, since the x264 preset largely decides encoding speed.
const char* const kPreset = "veryfast";

// True only for exit status 0, so a missing program counts as a failure just like a failed encode.
bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// A failed run ends the whole bench, because the time of an encode that stopped early would
// distort the median.
double secondsOf(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  if (!work()) {
    std::fprintf(stderr, "media bench: a run failed\n");
    std::exit(1);
  }
  return secondsSince(start);
}

}  // namespace

int main() {
  const auto folder = std::filesystem::temp_directory_path() / "orvo-media-bench";
  std::filesystem::create_directories(folder);
  const std::string source = (folder / "source-1080p.mp4").string();
  const std::string ours = (folder / "ours.mp4").string();
  const std::string theirs = (folder / "theirs.mp4").string();

  // Made before any timing starts: a moving test pattern at 30 fps with a 440 Hz tone. The single
  // quotes keep a temporary path with spaces as one shell argument.
  if (!run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 "
           "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 -c:v libx264 "
           "-preset veryfast -b:v 8M -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 '" +
           source + "'")) {
    std::fprintf(stderr, "media bench: cannot make the clip (is ffmpeg installed?)\n");
    return 1;
  }

  // These options and the command line below describe the same encode, so a change to one needs
  // the same change in the other.
  VideoTranscodeOptions options;
  options.sourcePath = source;
  options.outputPath = ours;
  options.bitRate = 1'500'000;
  options.frameRate = 25;
  // In float arithmetic the products round to exactly 576 and 324, matching scale=576:324 in the
  // command.
  options.width = 1920 * 0.3f;
  options.height = 1080 * 0.3f;
  options.audioBitRate = 128'000;
  options.preset = kPreset;
  // With +faststart ffmpeg rewrites the finished file to put its index first, and that work is
  // part of its time.
  const std::string command = "ffmpeg -v error -y -i '" + source + "' -c:v libx264 -preset " +
                              kPreset +
                              " -b:v 1500000 -r 25 -vf scale=576:324 -pix_fmt yuv420p "
                              "-c:a aac -b:a 128k -ac 2 -movflags +faststart '" +
                              theirs + "'";

  std::vector<double> ourTimes;
  std::vector<double> theirTimes;
  for (int round = 0; round < kRounds; ++round) {
    // Creating the transcoder is timed, as the shell and process start are on the other side.
    // Taking turns spreads any drift in machine load over both.
    ourTimes.push_back(secondsOf([&] {
      auto transcoder = objc_new<VideoTranscoder>();
      const VideoTranscodeResult result = transcoder->transcode(options);
      if (result.error) std::fprintf(stderr, "%s\n", result.error.message.c_str());
      return !result.error;
    }));
    theirTimes.push_back(secondsOf([&] { return run(command); }));
  }
  const double ourTime = median(ourTimes);
  const double theirTime = median(theirTimes);
  std::printf("VideoTranscoder 1080p 10 s -> low: %.3f s (median of %d)\n", ourTime, kRounds);
  std::printf("ffmpeg command line, same settings: %.3f s\n", theirTime);
  BenchReport::ratio("video compress 1080p 10 s vs ffmpeg command", ourTime, theirTime, "s", 1.1);
  // Shows whether both encoders produced a similar amount of data. The files are those of the last
  // round and must be read before the folder is removed.
  std::printf("sizes: ours %ju bytes, ffmpeg %ju bytes\n",
              static_cast<std::uintmax_t>(std::filesystem::file_size(ours)),
              static_cast<std::uintmax_t>(std::filesystem::file_size(theirs)));
  std::filesystem::remove_all(folder);
  return 0;
}
