// Audio: playing 10 min of MP3 and of AAC through the player engine on the virtual clock
// against `ffmpeg -i X -f null -` (CPU time, both sides); the recorder's MP3 encoding loop
// against `lame -r -V 4` on the same 120 s of stereo PCM; 10 min of 8 kHz speech to AMR and back
// against `sox` with the same opencore library. A row whose command is missing is left out.
// One run; each figure is the median of three rounds, alternating the two sides. Also the
// time from a recording's stop to its MP3 file being complete, and the peak memory of playing
// 60 min of MP3 from a loopback HTTP server against 1 min (the server runs in a child process,
// so its copy of the file is not counted).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/media/AVPlayer.h"
#include "plugins/media/audio/NXMp3Converter.h"
#include "plugins/media/audio/VoiceConverter.h"
#include "tests/support/LoopbackHttpServer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 3;

double cpuMillis(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// CPU time of this process (all its threads) over `work`.
double processCpu(const std::function<void()>& work) {
  const double start = cpuMillis(RUSAGE_SELF);
  work();
  return cpuMillis(RUSAGE_SELF) - start;
}

// CPU time of the command's process.
double commandCpu(const std::string& command) {
  const double start = cpuMillis(RUSAGE_CHILDREN);
  if (std::system(command.c_str()) != 0) return -1;
  return cpuMillis(RUSAGE_CHILDREN) - start;
}

bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

bool make(const std::string& arguments, const fs::path& out) {
  return std::system(
             ("ffmpeg -nostdin -v error -y " + arguments + " '" + out.string() + "'").c_str()) == 0;
}

void play(const std::string& file) {
  NSRunLoop& loop = NSRunLoop::main();
  loop.resetForTesting();
  loop.bindToCurrentThread();
  RunLoopClock::useVirtual();
  Ref<AVPlayer> player = AVPlayer::playerWithPlayerItem(AVPlayerItem::playerItemWithURL(file));
  AudioSink::settle(10);
  loop.runUntilIdle();
  const double duration = player->currentItem()->duration();
  player->play();
  loop.runFor(duration + 1);
  if (std::fabs(player->currentTime() - duration) > 0.1) {
    std::fprintf(stderr, "audio bench: playback stopped at %.2f of %.2f s\n", player->currentTime(),
                 duration);
  }
  player = nullptr;
  loop.resetForTesting();
}

void playbackRow(const char* name, const fs::path& file) {
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int i = 0; i < kRounds; ++i) {
    ours.push_back(processCpu([&] { play(file.string()); }));
    theirs.push_back(commandCpu("ffmpeg -nostdin -v error -i '" + file.string() + "' -f null -"));
  }
  BenchReport::ratio(std::string("play 10 min ") + name + " (virtual clock) vs ffmpeg -f null, CPU",
                     median(ours), median(theirs), "ms", 1.2);
}

// The recording is all written and the loop has caught up with it but for the last part of
// a chunk, as at a real stop; the entry then leaves the table. The loop's last-bytes wait
// bounds the answer.
void stopRow(const fs::path& folder, const std::string& pcm) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    auto entry = std::make_shared<NXRecorderEntry>();
    entry->id = "stop";
    entry->recordedPath = (folder / "stop.caf").string();
    entry->finalPath = (folder / "stop.mp3").string();
    entry->sampleRate = 44100;
    entry->channels = 2;
    std::ofstream(entry->recordedPath, std::ios::binary)
        << std::string(NXMp3Converter::kCafHeaderBytes, '\0') << pcm;
    auto table = std::make_shared<NXRecorderTable>();
    table->put(entry);
    std::thread loop([table, entry] { NXMp3Converter::run(table, entry); });
    std::uintmax_t last = 0;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::error_code error;
      const std::uintmax_t size = fs::file_size(entry->finalPath, error);
      if (!error && size > 0 && size == last) break;
      last = error ? 0 : size;
    }
    times.push_back(millis([&] {
      table->remove(entry);
      while (!entry->finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
    loop.join();
  }
  BenchReport::atMost("MP3 recording: stop to complete file", median(times), "ms",
                      NXMp3Converter::kLastBytesSeconds * 1e3);
}

void mp3Row(const fs::path& folder) {
  if (!have("lame")) return;
  const fs::path raw = folder / "pcm.raw";
  if (!make("-f lavfi -i sine=frequency=440:duration=120 -ac 2 -ar 44100 -f s16le", raw)) return;
  const std::string pcm = [&] {
    std::ifstream in(raw, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int i = 0; i < kRounds; ++i) {
    auto entry = std::make_shared<NXRecorderEntry>();
    entry->id = "bench";
    entry->recordedPath = (folder / "rec.caf").string();
    entry->finalPath = (folder / "rec.mp3").string();
    entry->sampleRate = 44100;
    entry->channels = 2;
    std::ofstream(entry->recordedPath, std::ios::binary)
        << std::string(NXMp3Converter::kCafHeaderBytes, '\0') << pcm;
    auto table = std::make_shared<NXRecorderTable>();
    ours.push_back(threadCpuMillis([&] { NXMp3Converter::run(table, entry); }));
    theirs.push_back(
        commandCpu("lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -V 4 '" +
                   raw.string() + "' '" + (folder / "lame.mp3").string() + "'"));
  }
  BenchReport::ratio("MP3 encoding loop 120 s stereo vs lame -r -V 4, CPU", median(ours),
                     median(theirs), "ms", 1.1);
  stopRow(folder, pcm);
}

void amrRow(const fs::path& folder) {
  if (!have("sox")) return;
  const fs::path wav = folder / "speech.wav";
  if (!make("-f lavfi -i sine=frequency=700:duration=600 -ac 1 -ar 8000 -c:a pcm_s16le", wav))
    return;
  const std::string amr = (folder / "speech.amr").string();
  const std::string back = (folder / "back.wav").string();
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int i = 0; i < kRounds; ++i) {
    ours.push_back(threadCpuMillis([&] {
      VoiceConverter::wavToAmr_amrSavePath(wav.string(), amr);
      VoiceConverter::amrToWav_wavSavePath(amr, back);
    }));
    const double there =
        commandCpu("sox '" + wav.string() + "' -C 7 '" + folder.string() + "/sox.amr-nb' && sox '" +
                   folder.string() + "/sox.amr-nb' '" + folder.string() + "/sox.wav'");
    theirs.push_back(there);
  }
  BenchReport::ratio("AMR 10 min 8 kHz there and back vs sox -C 7, CPU", median(ours),
                     median(theirs), "ms", 1.1);
}

// Serves `file` from a child process until `stop`; its copy of the file stays out of this
// process's memory.
class ChildServer {
 public:
  explicit ChildServer(const fs::path& file) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      serve(file, fds[1]);
    }
    close(fds[1]);
    int port = 0;
    if (pid_ > 0 && read(fds[0], &port, sizeof port) == sizeof port) port_ = port;
    close(fds[0]);
  }
  ~ChildServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  ChildServer(const ChildServer&) = delete;
  ChildServer& operator=(const ChildServer&) = delete;

  std::string url(const std::string& name) const {
    return port_ == 0 ? "" : "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
  }

 private:
  [[noreturn]] static void serve(const fs::path& file, int out) {
    std::ifstream in(file, std::ios::binary);
    LoopbackHttpServer server;
    server.route(
        "/" + file.filename().string(),
        LoopbackHttpServer::Response{.headers = {{"Content-Type", "audio/mpeg"}},
                                     .body = std::string(std::istreambuf_iterator<char>(in),
                                                         std::istreambuf_iterator<char>())});
    const int port = server.port();
    if (write(out, &port, sizeof port) != sizeof port) _exit(1);
    close(out);
    for (;;) pause();
  }

  pid_t pid_ = -1;
  int port_ = 0;
};

// Peak resident memory (kB) while playing a URL through.
long peakPlaying(const std::string& url) {
  resetPeakMemory();
  play(url);
  return kilobytes("VmHWM:");
}

void remoteMemoryRow(const fs::path& folder) {
  const fs::path shortFile = folder / "minute.mp3";
  const fs::path longFile = folder / "hour.mp3";
  const char* encoding = "-ac 2 -ar 44100 -c:a libmp3lame -b:a 128k";
  if (!make(std::string("-f lavfi -i sine=frequency=440:duration=60 ") + encoding, shortFile) ||
      !make(std::string("-f lavfi -i sine=frequency=440:duration=3600 ") + encoding, longFile)) {
    return;
  }
  const ChildServer shortServer(shortFile);
  const ChildServer longServer(longFile);
  if (shortServer.url("").empty() || longServer.url("").empty()) return;
  const long minute = peakPlaying(shortServer.url(shortFile.filename().string()));
  const long hour = peakPlaying(longServer.url(longFile.filename().string()));
  BenchReport::ratio("play 60 min MP3 over loopback HTTP vs 1 min, peak RSS", hour, minute, "kB",
                     1.2);
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / "orvo-audio-bench";
  fs::create_directories(folder);
  const fs::path mp3 = folder / "long.mp3";
  const fs::path aac = folder / "long.m4a";
  if (!make("-f lavfi -i sine=frequency=440:duration=600 -ac 2 -c:a libmp3lame -b:a 128k", mp3) ||
      !make("-f lavfi -i sine=frequency=440:duration=600 -ac 2 -c:a aac -b:a 128k", aac)) {
    std::fprintf(stderr, "audio bench: cannot make the media (is ffmpeg installed?)\n");
    return 1;
  }
  // First, while the process has not yet grown for the other rows' large buffers.
  remoteMemoryRow(folder);
  playbackRow("MP3", mp3);
  playbackRow("AAC", aac);
  mp3Row(folder);
  amrRow(folder);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
