// Audio: playing 10 min of MP3 and of AAC through the player engine on the virtual clock
// against `ffmpeg -i X -f null -` (CPU time, both sides); the recorder's MP3 encoding loop
// against `lame -r -V 4` on the same 120 s of stereo PCM; 10 min of 8 kHz speech to AMR and back
// against `sox` with the same opencore library. A row whose command is missing is left out.
// One run; each figure is the median of three rounds, alternating the two sides.
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/media/AVPlayer.h"
#include "plugins/media/audio/NXMp3Converter.h"
#include "plugins/media/audio/VoiceConverter.h"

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

void play(const fs::path& file) {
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
    ours.push_back(processCpu([&] { play(file); }));
    theirs.push_back(commandCpu("ffmpeg -nostdin -v error -i '" + file.string() + "' -f null -"));
  }
  BenchReport::ratio(std::string("play 10 min ") + name + " (virtual clock) vs ffmpeg -f null, CPU",
                     median(ours), median(theirs), "ms", 1.2);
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
  playbackRow("MP3", mp3);
  playbackRow("AAC", aac);
  mp3Row(folder);
  amrRow(folder);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
