/*
 * Turns elapsed run loop time into microphone samples appended to a file. The factory checks the
 * settings and fixes container, rate and channels; prepareToRecord() opens the writer and record()
 * starts a repeating timer whose ticks call takeDue(), which writes the frames owed since the last
 * stamp. pause() collects the remainder and drops the timer; stop() also closes the writer for
 * good.
 */
#include "platform/media/AVAudioRecorder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "platform/foundation/RunLoopClock.h"
#include "platform/media/MicrophoneSource.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(AVAudioRecorder) {}

namespace {

using Json = nlohmann::ordered_json;

constexpr long kParameterError = -50;
constexpr std::size_t kChunkFrames = 4096;

double numberIn(const Json& settings, const char* key, double fallback) {
  if (!settings.is_object() || !settings.contains(key)) return fallback;
  const Json& value = settings[key];
  // Flags may come as true or as 1, so booleans are turned into numbers; a missing key or any
  // other type yields the fallback.
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  return value.is_number() ? value.get<double>() : fallback;
}

std::string extensionOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory: "/a.b/take" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

Ref<AVAudioRecorder> AVAudioRecorder::initWithURL_settings_error(const std::string& url,
                                                                 const Json& settings,
                                                                 Ref<NSError>* error) {
  std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  const double rate = numberIn(settings, AVSampleRateKey, 44'100);
  const double channels = numberIn(settings, AVNumberOfChannelsKey, 1);
  const auto format = static_cast<std::uint32_t>(
      numberIn(settings, AVFormatIDKey, static_cast<double>(kAudioFormatLinearPCM)));
  const std::string extension = extensionOf(path);
  const bool pcm = format == kAudioFormatLinearPCM &&
                   numberIn(settings, AVLinearPCMBitDepthKey, 16) == 16 &&
                   numberIn(settings, AVLinearPCMIsFloatKey, 0) == 0 &&
                   numberIn(settings, AVLinearPCMIsBigEndianKey, 0) == 0;
  AudioFileWriter::Container container = AudioFileWriter::Container::wav;
  // Checked as doubles, before the casts to int below, so 1.5 channels or a rate that is not a
  // number is refused instead of truncated.
  bool usable =
      std::isfinite(rate) && rate >= 1000 && rate <= 384'000 && (channels == 1 || channels == 2);
  if (extension == "wav" || extension == "caf") {
    usable = usable && pcm;
    if (extension == "caf") container = AudioFileWriter::Container::caf;
  } else if (extension == "aac" || extension == "m4a") {
    usable = usable && format == kAudioFormatMPEG4AAC;
    container = AudioFileWriter::Container::adts;
  } else {
    usable = false;
  }
  if (path.empty() || !usable) {
    if (error != nullptr) {
      *error = NSError::errorWithDomain("NSOSStatusErrorDomain", kParameterError,
                                        "the recorder cannot record these settings to " + path);
    }
    return nullptr;
  }
  auto recorder = objc_new<AVAudioRecorder>();
  recorder->path_ = std::move(path);
  recorder->container_ = container;
  recorder->rate_ = static_cast<int>(rate);
  recorder->channels_ = static_cast<int>(channels);
  return recorder;
}

AVAudioRecorder::~AVAudioRecorder() {
  if (timer_ != nullptr) timer_->invalidate();
}

bool AVAudioRecorder::prepareToRecord() {
  if (stopped_) return false;
  // Keeping the open writer lets record() after pause() append to the same file. A failed open
  // leaves writer_ null, so a later call tries again.
  if (writer_ != nullptr) return true;
  std::string problem;
  writer_ = AudioFileWriter::open(path_, container_, rate_, channels_, problem);
  return writer_ != nullptr;
}

bool AVAudioRecorder::record() {
  if (!prepareToRecord()) return false;
  if (recording_) return true;
  recording_ = true;
  // A fresh stamp on each start keeps paused time out of the recording.
  stamp_ = RunLoopClock::now();
  schedule();
  return true;
}

void AVAudioRecorder::pause() {
  if (!recording_) return;
  // Must run while recording_ is still true, or takeDue() would return at once and lose the
  // samples since the last tick.
  takeDue();
  recording_ = false;
  if (timer_ != nullptr) timer_->invalidate();
  timer_ = nullptr;
}

void AVAudioRecorder::stop() {
  pause();
  stopped_ = true;
  if (writer_ != nullptr) writer_->finish();
  writer_ = nullptr;
}

void AVAudioRecorder::schedule() {
  // The recorder holds the timer, so a strong reference in the callback could keep both alive in a
  // cycle.
  WeakRef<AVAudioRecorder> weak = std::static_pointer_cast<AVAudioRecorder>(self());
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kTickSeconds, true, [weak](const Ref<NSTimer>&) {
    if (const Ref<AVAudioRecorder> recorder = weak.lock()) recorder->takeDue();
  });
}

void AVAudioRecorder::takeDue() {
  if (!recording_ || writer_ == nullptr) return;
  const double now = RunLoopClock::now();
  // At 44100 Hz, 0.10001 s gives 4410.441: 4410 frames are taken now, as chunks of 4096 and 314,
  // and 0.441 is carried to the next turn, so rounding does not make the recording drift from the
  // clock.
  const double due = (now - stamp_) * rate_ + carry_;
  stamp_ = now;
  if (due <= 0) return;
  auto frames = static_cast<std::uint64_t>(due);
  carry_ = due - static_cast<double>(frames);
  std::vector<std::int16_t> block(kChunkFrames * static_cast<std::size_t>(channels_));
  while (frames > 0) {
    const std::size_t take = std::min<std::uint64_t>(frames, kChunkFrames);
    // framesTaken_ runs over the whole recording, so the position handed to the microphone
    // continues across chunks, ticks and pauses.
    MicrophoneSource::current().read(block.data(), take, rate_, channels_, framesTaken_);
    writer_->write(block.data(), take);
    framesTaken_ += take;
    frames -= take;
  }
}
