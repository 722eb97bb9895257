// Records the simulated microphone (MicrophoneSource) into a file, timed by the run loop clock:
// while recording, each turn of its timer takes the samples the elapsed time holds and appends
// them, flushed, so the file grows as it would on a phone. The container follows the file's
// extension: "wav" (16-bit PCM), "caf" (16-bit PCM, samples from byte 4096), "aac" or "m4a"
// (AAC in ADTS frames; AVFormatIDKey must then be MPEG-4 AAC). Main thread.
//
// Settings (keys as the device names them): "AVSampleRateKey" (default 44100),
// "AVNumberOfChannelsKey" (1 or 2, default 1), "AVFormatIDKey" (kAudioFormatLinearPCM or
// kAudioFormatMPEG4AAC), "AVLinearPCMBitDepthKey" (16 only), "AVLinearPCMIsFloatKey" and
// "AVLinearPCMIsBigEndianKey" (false only), "AVEncoderAudioQualityKey" (read, not used).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSTimer.h"
#include "platform/media/AudioFileWriter.h"

inline constexpr const char* AVSampleRateKey = "AVSampleRateKey";
inline constexpr const char* AVNumberOfChannelsKey = "AVNumberOfChannelsKey";
inline constexpr const char* AVFormatIDKey = "AVFormatIDKey";
inline constexpr const char* AVEncoderAudioQualityKey = "AVEncoderAudioQualityKey";
inline constexpr const char* AVLinearPCMIsBigEndianKey = "AVLinearPCMIsBigEndianKey";
inline constexpr const char* AVLinearPCMIsFloatKey = "AVLinearPCMIsFloatKey";
inline constexpr const char* AVLinearPCMBitDepthKey = "AVLinearPCMBitDepthKey";
inline constexpr std::uint32_t kAudioFormatLinearPCM = 0x6C70636D;  // 'lpcm'
inline constexpr std::uint32_t kAudioFormatMPEG4AAC = 0x61616320;   // 'aac '

class AVAudioRecorder : public NSObject {
  OBJC_CLASS(AVAudioRecorder, NSObject);

  static constexpr double kTickSeconds = 0.1;

  // Null, with `error` set when given, for settings or a path it cannot record.
  static Ref<AVAudioRecorder> initWithURL_settings_error(const std::string& path,
                                                         const nlohmann::ordered_json& settings,
                                                         Ref<NSError>* error);
  ~AVAudioRecorder() override;

  // Creates the file; answers whether it is ready.
  bool prepareToRecord();
  // Starts or continues; false when the file cannot be made.
  bool record();
  void pause();
  // Takes what is due, writes the final sizes and closes the file; nothing after.
  void stop();
  bool isRecording() const { return recording_; }
  const std::string& path() const { return path_; }
  int sampleRate() const { return rate_; }
  int numberOfChannels() const { return channels_; }

 private:
  void takeDue();
  void schedule();

  std::string path_;
  AudioFileWriter::Container container_ = AudioFileWriter::Container::wav;
  int rate_ = 44'100;
  int channels_ = 1;
  std::unique_ptr<AudioFileWriter> writer_;
  bool recording_ = false;
  bool stopped_ = false;
  double stamp_ = 0;
  double carry_ = 0;
  std::uint64_t framesTaken_ = 0;
  Ref<NSTimer> timer_;
};
