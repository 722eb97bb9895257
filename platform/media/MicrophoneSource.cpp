/*
 * Supplies recorded sound on demand, either a computed sine tone or a WAV file's samples played in
 * a loop. applyJSON checks a description completely before it hands over to useTone or useSamples,
 * so a refused one leaves the current sound in place. An empty samples_ is what selects the tone,
 * and mutex_ keeps a change of source from landing in the middle of a read. No play position is
 * stored: read works out each value from the absolute frame number, so blocks join up when the
 * caller advances `start` by the frames it has taken.
 */
#include "platform/media/MicrophoneSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/foundation/DevicePermissions.h"

namespace {

constexpr double kToneLevel = 0.5 * 32767;
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

// The top byte is widened before its shift, because 0x80 or more shifted by 24 would not fit a
// signed int. The bytes 44 AC 00 00 give 44100.
std::uint32_t le32(const unsigned char* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}
std::uint16_t le16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A 16-bit PCM WAV file's samples; false for anything else.
bool readWav(const std::filesystem::path& path, std::vector<std::int16_t>& samples, int& rate,
             int& channels) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  // Twelve bytes are the RIFF header, which keeps both tag comparisons below inside the buffer.
  if (error || size < 12 || size > kMaxFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return false;
  }
  if (std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool haveFormat = false;
  // Walks the chunks, each an 8-byte header and a body. The loop condition guarantees a whole
  // header, so `available` cannot wrap below zero.
  for (std::size_t at = 12; at + 8 <= size;) {
    const std::uint32_t length = le32(bytes.data() + at + 4);
    const std::size_t body = at + 8;
    const std::size_t available = size - body;
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && length >= 16 && available >= 16) {
      const std::uint16_t tag = le16(bytes.data() + body);
      channels = le16(bytes.data() + body + 2);
      rate = static_cast<int>(le32(bytes.data() + body + 4));
      haveFormat = tag == 1 && le16(bytes.data() + body + 14) == 16 && channels > 0 &&
                   channels <= 8 && rate > 0 && rate <= 384'000;
      if (!haveFormat) return false;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && haveFormat) {
      // A data length that runs past the end of the file is cut to the bytes present. A trailing
      // partial frame is dropped too: 7 samples in 2 channels leave 6.
      const std::size_t count = std::min<std::size_t>(length, available) / 2;
      samples.resize(count - count % static_cast<std::size_t>(channels));
      std::memcpy(samples.data(), bytes.data() + body, samples.size() * 2);
      // No samples counts as failure, since an empty buffer would select the tone.
      return !samples.empty();
    }
    if (length > available) return false;
    // Chunks start at even offsets, so a body of 5 bytes is stepped over as 6.
    at = body + length + (length & 1U);
  }
  return false;
}

// Inside `folder` by whole components, after a lexical clean-up; no absolute path.
bool inside(const std::filesystem::path& relative) {
  if (relative.empty() || relative.is_absolute()) return false;
  // "a/../b.wav" cleans up to "b.wav" and passes, while "a/../../b.wav" keeps a leading ".." and
  // is refused.
  for (const auto& part : relative.lexically_normal()) {
    if (part == "..") return false;
  }
  return true;
}

}  // namespace

MicrophoneSource& MicrophoneSource::current() {
  // Never deleted, so its mutex outlives static destruction at exit.
  static auto* source = new MicrophoneSource;
  return *source;
}

void MicrophoneSource::resetForTesting() {
  current().useTone(440);
}

bool MicrophoneSource::applyJSON(const nlohmann::ordered_json& device,
                                 const std::string& deviceFolder) {
  if (!device.is_object() || !device.contains("audio") || !device["audio"].is_object()) {
    return false;
  }
  const auto& audio = device["audio"];
  if (!audio.contains("microphone") || !audio["microphone"].is_object()) return false;
  const auto& microphone = audio["microphone"];
  // A numeric tone wins over a file when both are given. Zero is accepted and sounds as silence.
  if (microphone.contains("tone") && microphone["tone"].is_number()) {
    const double frequency = microphone["tone"].get<double>();
    if (!std::isfinite(frequency) || frequency < 0) return false;
    useTone(frequency);
    return true;
  }
  if (!microphone.contains("file") || !microphone["file"].is_string()) return false;
  const std::filesystem::path relative = microphone["file"].get<std::string>();
  if (!inside(relative)) return false;
  // Read into locals, because readWav may already have set the rate and channels when it fails.
  std::vector<std::int16_t> samples;
  int rate = 0;
  int channels = 0;
  if (!readWav(std::filesystem::path(deviceFolder) / relative, samples, rate, channels)) {
    return false;
  }
  useSamples(std::move(samples), rate, channels);
  return true;
}

void MicrophoneSource::useTone(double frequency) {
  std::lock_guard lock(mutex_);
  frequency_ = frequency;
  samples_.clear();
}

void MicrophoneSource::useSamples(std::vector<std::int16_t> samples, int rate, int channels) {
  // The three fields change under one lock, as read combines them. Non-empty samples need a
  // positive channel count and at least one whole frame, because read divides by both.
  std::lock_guard lock(mutex_);
  samples_ = std::move(samples);
  sampleRate_ = rate;
  sampleChannels_ = channels;
}

void MicrophoneSource::read(std::int16_t* out, std::size_t frames, int rate, int channels,
                            std::uint64_t start) {
  const std::size_t values = frames * static_cast<std::size_t>(channels);
  // Without permission the buffer is still filled, with zeros, so the caller gets a full block
  // either way.
  if (DevicePermissions::current().status("microphone") != DevicePermissions::Status::authorized ||
      rate <= 0) {
    std::fill(out, out + values, 0);
    return;
  }
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < frames; ++i) {
    const double seconds = static_cast<double>(start + i) / rate;
    std::int16_t value = 0;
    if (samples_.empty()) {
      value = static_cast<std::int16_t>(
          std::lrint(kToneLevel * std::sin(2 * std::numbers::pi * frequency_ * seconds)));
    } else {
      // Nearest sample of the file's first channel, looped.
      const std::size_t fileFrames = samples_.size() / static_cast<std::size_t>(sampleChannels_);
      // Truncates to a file frame: for a 22050 Hz file read at 44100 Hz, output frame 3 falls at
      // 1.5 and takes frame 1.
      const auto index = static_cast<std::size_t>(seconds * sampleRate_) % fileFrames;
      value = samples_[index * static_cast<std::size_t>(sampleChannels_)];
    }
    for (int c = 0; c < channels; ++c) out[i * static_cast<std::size_t>(channels) + c] = value;
  }
}
