// The simulated phone's microphone. What it hears comes from the manifest's "device" object:
//   "audio": {"microphone": {"tone": HZ}}           a sine tone at half of full scale
//   "audio": {"microphone": {"file": "Microphone/x.wav"}}   a 16-bit PCM WAV file under the
//            sandbox's device/ folder, played in a loop
// (default: a 440 Hz tone). It is silent unless the "microphone" permission is authorised, so
// nothing is heard while the user is still being asked. Any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class MicrophoneSource {
 public:
  static MicrophoneSource& current();
  static void resetForTesting();

  // `deviceFolder` is the sandbox's device/ folder. Answers false, changing nothing, for a
  // description it cannot use (a file outside the folder or not a 16-bit PCM WAV file).
  bool applyJSON(const nlohmann::ordered_json& device, const std::string& deviceFolder);
  void useTone(double frequency);
  // Interleaved 16-bit samples of any rate and channel count.
  void useSamples(std::vector<std::int16_t> samples, int rate, int channels);

  // Fills `frames` frames of `channels` channels at `rate`, starting at frame `start` of the
  // recording (so a recording's clock decides what is heard when).
  void read(std::int16_t* out, std::size_t frames, int rate, int channels, std::uint64_t start);

 private:
  mutable std::mutex mutex_;
  double frequency_ = 440;
  std::vector<std::int16_t> samples_;
  int sampleRate_ = 0;
  int sampleChannels_ = 0;
};
