// The movie player beside plain libav and the ffmpeg command on a 1080p H.264 clip: the first
// picture of a local file (open, probe, decode, scale and show), and 30 s played on the
// virtual clock against `ffmpeg -i X -f null -` (wall and CPU time). Needs the `ffmpeg`
// command line, which also makes the clip.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/media/MoviePlayerController.h"

namespace {

constexpr int kRounds = 3;

bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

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
  if (av.avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return false;
  av.avformat_find_stream_info(input, nullptr);
  const AVCodec* codec = nullptr;
  const int stream = av.av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  AVCodecContext* context = av.avcodec_alloc_context3(codec);
  av.avcodec_parameters_to_context(context, input->streams[stream]->codecpar);
  AVDictionary* options = nullptr;
  av.av_dict_set(&options, "threads", "auto", 0);
  av.avcodec_open2(context, codec, &options);
  av.av_dict_free(&options);
  AVPacket* packet = av.av_packet_alloc();
  AVFrame* frame = av.av_frame_alloc();
  bool got = false;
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
  const bool shown = NSRunLoop::main().runUntil([&] { return player->framesShown() > 0; }, 10);
  player->shutdown();
  return shown;
}

}  // namespace

int main() {
  if (FFmpegLibrary::load() == nullptr) return 1;
  NSRunLoop::main().bindToCurrentThread();
  const auto folder = std::filesystem::temp_directory_path() / "orvo-video-bench";
  std::filesystem::create_directories(folder);
  const std::string clip = (folder / "clip-1080p-30s.mp4").string();
  if (!std::filesystem::exists(clip) &&
      !run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=30 "
           "-c:v libx264 -preset veryfast -pix_fmt yuv420p -movflags +faststart '" +
           clip + "'")) {
    std::fprintf(stderr, "video bench: cannot make the clip (is ffmpeg installed?)\n");
    return 1;
  }

  std::vector<double> ours;
  std::vector<double> plain;
  std::vector<double> command;
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(millis([&] { ourFirstFrame(clip); }));
    plain.push_back(millis([&] { plainFirstFrame(clip); }));
    command.push_back(
        millis([&] { run("ffmpeg -v error -threads 0 -i '" + clip + "' -frames:v 1 -f null -"); }));
  }
  BenchReport::ratio("video: first picture of a local 1080p clip vs plain libav", median(ours),
                     median(plain), "ms", 1.2);
  BenchReport::info("video: first picture vs the ffmpeg command", median(ours), median(command),
                    "ms");

  // 30 s on the virtual clock: the decoder keeps up in real time.
  const double cpuBefore = cpuSeconds(RUSAGE_SELF);
  const auto start = std::chrono::steady_clock::now();
  const Ref<MoviePlayerController> player =
      MoviePlayerController::playerWithContentURL(clip, MoviePlayerOptions::optionsByDefault());
  player->prepareToPlay();
  NSRunLoop::main().runUntil([&] { return player->isPreparedToPlay(); }, 10);
  RunLoopClock::useVirtual();
  player->play();
  NSRunLoop::main().runFor(31);
  const double playWall = secondsSince(start);
  const double playCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
  const long long shown = player->framesShown();
  player->shutdown();
  RunLoopClock::useReal();

  const double childBefore = cpuSeconds(RUSAGE_CHILDREN);
  const auto commandStart = std::chrono::steady_clock::now();
  run("ffmpeg -v error -i '" + clip + "' -f null -");
  const double commandWall = secondsSince(commandStart);
  const double commandCpu = cpuSeconds(RUSAGE_CHILDREN) - childBefore;
  BenchReport::ratio("video: 30 s of 1080p played, wall vs ffmpeg -f null", playWall * 1000,
                     commandWall * 1000, "ms", 1.15);
  BenchReport::ratio("video: 30 s of 1080p played, CPU vs ffmpeg -f null", playCpu * 1000,
                     commandCpu * 1000, "ms", 1.15);
  BenchReport::atLeast("video: pictures shown of 900", static_cast<double>(shown), "", 890);
  return 0;
}
