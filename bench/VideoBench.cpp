// The movie player beside plain libav and the ffmpeg command on a 1080p H.264 clip: the first
// picture of a local file and of the same file over loopback HTTP (open, probe, decode, scale
// and show), 30 s played on the virtual clock against `ffmpeg -i X -f null -` (wall and CPU
// time), and the peak resident memory of that playing beside a 10 s clip's. Needs the `ffmpeg`
// command line, which also makes the clips.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/media/MoviePlayerController.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

// Everything the players do runs on the main run loop of this process, while the ffmpeg command
// runs as a child that is waited for, so the two sides read their CPU time from different
// counters. First pictures are repeated in rounds and reduced to medians; each full playing is a
// single run. main loads the libraries and makes the clips first, since every measurement needs
// both.
constexpr int kRounds = 3;

// Blocks until the shell has ended the command, so a timer around this call covers the whole child
// process. Only exit status 0 counts as success.
bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// RUSAGE_CHILDREN counts only children that have ended and been waited for, which std::system does
// before it returns. User and system time are summed: 1 s 500,000 us and 0 s 250,000 us give 1.75.
double cpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Open, probe and decode the first video frame, then convert it to BGRA at its size.
bool plainFirstFrame(const std::string& path) {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  AVFormatContext* input = nullptr;
  // With a null input the library allocates the context itself; when opening fails there is
  // nothing to release.
  if (av.avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return false;
  av.avformat_find_stream_info(input, nullptr);
  const AVCodec* codec = nullptr;
  const int stream = av.av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  AVCodecContext* context = av.avcodec_alloc_context3(codec);
  av.avcodec_parameters_to_context(context, input->streams[stream]->codecpar);
  AVDictionary* options = nullptr;
  // Lets the decoder choose its thread count, as `-threads 0` does for the command. Opening the
  // codec can leave unused entries in the dictionary, so it is freed afterwards.
  av.av_dict_set(&options, "threads", "auto", 0);
  av.avcodec_open2(context, codec, &options);
  av.av_dict_free(&options);
  AVPacket* packet = av.av_packet_alloc();
  AVFrame* frame = av.av_frame_alloc();
  bool got = false;
  // A decoder may need several packets before it gives its first picture, so a negative answer
  // from receive only means feeding the next one. Packets of other streams are skipped, and each
  // packet is unreferenced before the next read fills it again.
  while (!got && av.av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == stream && av.avcodec_send_packet(context, packet) >= 0) {
      got = av.avcodec_receive_frame(context, frame) >= 0;
    }
    av.av_packet_unref(packet);
  }
  if (got) {
    SwsContext* scaler = av.sws_getCachedContext(
        nullptr, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
        frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // BGRA is one packed plane of 4 bytes a pixel: 1920 x 1080 x 4 = 8,294,400 bytes, with 7,680
    // to a row. The cast comes first so that the product is computed in std::size_t.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(frame->width) * frame->height * 4);
    uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {frame->width * 4, 0, 0, 0};
    av.sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    av.sws_freeContext(scaler);
  }
  av.av_frame_free(&frame);
  av.av_packet_free(&packet);
  av.avcodec_free_context(&context);
  av.avformat_close_input(&input);
  return got;
}

bool ourFirstFrame(const std::string& path) {
  const Ref<MoviePlayerController> player =
      MoviePlayerController::playerWithContentURL(path, MoviePlayerOptions::optionsByDefault());
  player->view()->setFrame({{0, 0}, {960, 540}});
  player->prepareToPlay();
  // The counter moves only while the run loop turns, so the wait has to drive the loop. Shutting
  // down falls inside the caller's timing, as the plain side's frees do.
  const bool shown = NSRunLoop::main().runUntil([&] { return player->framesShown() > 0; }, 10);
  player->shutdown();
  return shown;
}

// A clip already on disk is taken as it is, so after a change to the encoding arguments the old
// files must be deleted. The faststart flag puts the index ahead of the media data, so a reader
// over HTTP meets it first.
bool makeClip(const std::string& path, int seconds) {
  return std::filesystem::exists(path) ||
         run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=" +
             std::to_string(seconds) +
             " -c:v libx264 -preset veryfast -pix_fmt yuv420p -movflags +faststart '" + path + "'");
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Times run from before the player is made until playing ends, without the shutdown. The peak is
// the process's whole resident size, not a growth over a base.
struct Played {
  double wallSeconds;
  double cpuSeconds;
  long long shown;
  long peakKilobytes;
};

// Plays the whole clip on the virtual clock, the peak memory counted from the start.
Played playThrough(const std::string& clip, double seconds) {
  // Comes before the player exists; otherwise the high-water mark could still hold a peak from an
  // earlier measurement.
  resetPeakMemory();
  const double cpuBefore = cpuSeconds(RUSAGE_SELF);
  const auto start = std::chrono::steady_clock::now();
  const Ref<MoviePlayerController> player =
      MoviePlayerController::playerWithContentURL(clip, MoviePlayerOptions::optionsByDefault());
  player->prepareToPlay();
  NSRunLoop::main().runUntil([&] { return player->isPreparedToPlay(); }, 10);
  // The switch is made after the wait for preparation, so opening and probing run on the real
  // clock and only the playing on the virtual one.
  RunLoopClock::useVirtual();
  player->play();
  // One second past the clip's length, 31 for the 30 s clip, leaves room for the last pictures to
  // fall due.
  NSRunLoop::main().runFor(seconds + 1);
  // Braced initialisers are evaluated left to right, so the wall time is read first, and all four
  // values are taken before shutdown.
  Played played{secondsSince(start), cpuSeconds(RUSAGE_SELF) - cpuBefore, player->framesShown(),
                kilobytes("VmHWM:")};
  player->shutdown();
  RunLoopClock::useReal();
  return played;
}

// Our first picture, plain libav's and the ffmpeg command's, median of the rounds each.
struct FirstPictures {
  double ours, plain, command;
};
FirstPictures firstPictures(const std::string& source) {
  std::vector<double> ours;
  std::vector<double> plain;
  std::vector<double> command;
  for (int round = 0; round < kRounds; ++round) {
    // The three sides take turns within a round, so a slow spell of the machine touches them all.
    // With three rounds the median is the middle value: 40, 42 and 90 ms give 42.
    ours.push_back(millis([&] { ourFirstFrame(source); }));
    plain.push_back(millis([&] { plainFirstFrame(source); }));
    // This figure also includes starting a shell and a process, which the other two do not pay.
    command.push_back(millis(
        [&] { run("ffmpeg -v error -threads 0 -i '" + source + "' -frames:v 1 -f null -"); }));
  }
  return {median(ours), median(plain), median(command)};
}

}  // namespace

int main() {
  if (FFmpegLibrary::load() == nullptr) return 1;
  NSRunLoop::main().bindToCurrentThread();
  // The folder has a fixed name and is left in place, so a later run finds its clips and skips the
  // encoding.
  const auto folder = std::filesystem::temp_directory_path() / "orvo-video-bench";
  std::filesystem::create_directories(folder);
  const std::string clip = (folder / "clip-1080p-30s.mp4").string();
  const std::string shortClip = (folder / "clip-1080p-10s.mp4").string();
  if (!makeClip(clip, 30) || !makeClip(shortClip, 10)) {
    std::fprintf(stderr, "video bench: cannot make the clips (is ffmpeg installed?)\n");
    return 1;
  }

  const FirstPictures local = firstPictures(clip);
  BenchReport::ratio("video: first picture of a local 1080p clip vs plain libav", local.ours,
                     local.plain, "ms", 1.2);
  BenchReport::info("video: first picture vs the ffmpeg command", local.ours, local.command, "ms");
  {
    // The block destroys the server and the response body, which holds the whole clip, before the
    // peak memory of playing is measured.
    LoopbackHttpServer server;
    LoopbackHttpServer::Response response;
    response.headers = {{"Content-Type", "video/mp4"}};
    response.body = fileBytes(clip);
    server.route("/clip.mp4", response);
    const FirstPictures http = firstPictures(server.url("/clip.mp4"));
    BenchReport::ratio("video: first picture over loopback HTTP vs plain libav", http.ours,
                       http.plain, "ms", 1.2);
    BenchReport::info("video: first picture over HTTP vs the ffmpeg command", http.ours,
                      http.command, "ms");
  }

  // 10 s, then 30 s, on the virtual clock: the decoder keeps up in real time, and memory does
  // not grow with the length played.
  const Played tenSeconds = playThrough(shortClip, 10);
  const Played played = playThrough(clip, 30);

  // The children's counter already holds the earlier ffmpeg runs, so only the difference belongs
  // to this command.
  const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
  const auto commandStart = std::chrono::steady_clock::now();
  run("ffmpeg -v error -i '" + clip + "' -f null -");
  const double commandWall = secondsSince(commandStart);
  const double commandCpu = cpuSeconds(RUSAGE_CHILDREN) - childBefore;
  BenchReport::ratio("video: 30 s of 1080p played, wall vs ffmpeg -f null",
                     played.wallSeconds * 1000, commandWall * 1000, "ms", 1.15);
  BenchReport::ratio("video: 30 s of 1080p played, CPU vs ffmpeg -f null", played.cpuSeconds * 1000,
                     commandCpu * 1000, "ms", 1.15);
  BenchReport::ratio("video: peak resident playing 30 s vs 10 s of 1080p",
                     static_cast<double>(played.peakKilobytes) / 1024,
                     static_cast<double>(tenSeconds.peakKilobytes) / 1024, "MB", 1.2);
  const long long shown = played.shown;
  // 30 s at 30 pictures a second make 900; the bound of 890 leaves room for ten missing.
  BenchReport::atLeast("video: pictures shown of 900", static_cast<double>(shown), "", 890);
  return 0;
}
