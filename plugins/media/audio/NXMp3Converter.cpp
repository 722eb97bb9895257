/*
 * Turns a growing 16-bit PCM recording into an MP3 file with LAME. The task reads behind the
 * recorder in whole chunks and sleeps briefly when less than that is waiting. The recorder table
 * tells it when the recording has ended, and it then drains the rest. A small wrapper owns the
 * LAME handle and writes the encoded bytes; its output must be flushed and then tagged, in that
 * order, before the file closes. The source file is deleted only after both files are closed.
 */
#include "plugins/media/audio/NXMp3Converter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/media/SpeechCodecLibrary.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Call this only after load() has succeeded; convert checks that before it builds an Encoder.
const SpeechCodecLibrary& codec() {
  return SpeechCodecLibrary::api();
}

// Seeks to the end and back, so the read position is unchanged. Seeking also clears the
// end-of-file mark, which lets a later fread see bytes appended since. A failed tell or seek
// counts as nothing unread.
long unreadBytes(std::FILE* file) {
  const long position = std::ftell(file);
  if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  std::fseek(file, position, SEEK_SET);
  return size > position ? size - position : 0;
}

class Encoder {
 public:
  Encoder(int rate, int channels, std::FILE* out) : channels_(channels), out_(out) {
    lame_ = codec().lame_init();
    codec().lame_set_in_samplerate(lame_, rate);
    codec().lame_set_num_channels(lame_, channels);
    codec().lame_set_VBR(lame_, vbr_default);
    codec().lame_init_params(lame_);
  }
  ~Encoder() { codec().lame_close(lame_); }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  void encode(std::int16_t* pcm, int frames) {
    const int bytes = channels_ == 2
                          ? codec().lame_encode_buffer_interleaved(lame_, pcm, frames, mp3_.data(),
                                                                   static_cast<int>(mp3_.size()))
                          : codec().lame_encode_buffer(lame_, pcm, pcm, frames, mp3_.data(),
                                                       static_cast<int>(mp3_.size()));
    append(bytes);
  }
  void flush() {
    append(codec().lame_encode_flush(lame_, mp3_.data(), static_cast<int>(mp3_.size())));
  }
  // LAME goes back to the start of the file to fill in its header frame, so the buffered audio has
  // to reach the file first.
  void tag() {
    std::fflush(out_);
    codec().lame_mp3_tags_fid(lame_, out_);
  }

 private:
  void append(int bytes) {
    // LAME returns 0 while it is still holding samples back and a negative code on failure;
    // neither leaves bytes to write.
    if (bytes > 0) std::fwrite(mp3_.data(), 1, static_cast<std::size_t>(bytes), out_);
  }

  lame_global_flags* lame_ = nullptr;
  int channels_;
  std::FILE* out_;
  // A frame of 8192 samples encodes to at most 1.25 x 8192 + 7200 bytes.
  std::vector<unsigned char> mp3_ = std::vector<unsigned char>(
      NXMp3Converter::kChunkFrames * 5 / 4 + 7200 + NXMp3Converter::kMp3BufferBytes);
};

}  // namespace

void NXMp3Converter::run(const std::shared_ptr<NXRecorderTable>& table,
                         const std::shared_ptr<NXRecorderEntry>& entry) {
  convert(*table, entry);
  std::error_code ignored;
  std::filesystem::remove(entry->recordedPath, ignored);
  // Reached on every return from convert, including the early one for a missing encoder.
  entry->finished = true;
}

void NXMp3Converter::convert(const NXRecorderTable& table,
                             const std::shared_ptr<NXRecorderEntry>& entry) {
  // Without the encoder nothing is written, as when a file cannot be opened.
  if (SpeechCodecLibrary::load() == nullptr) return;
  const File in(std::fopen(entry->recordedPath.c_str(), "rb"));
  // Open for reading as well as writing, because LAME reads the file back while tagging it.
  const File out(std::fopen(entry->finalPath.c_str(), "wb+"));
  if (in != nullptr && out != nullptr) {
    const int channels = entry->channels == 2 ? 2 : 1;
    const auto frameBytes = static_cast<long>(channels * 2);
    const long chunkBytes = frameBytes * static_cast<long>(kChunkFrames);
    std::vector<std::int16_t> pcm(kChunkFrames * static_cast<std::size_t>(channels));
    Encoder encoder(static_cast<int>(entry->sampleRate), channels, out.get());
    bool headerSkipped = false;
    auto read = [&](long bytes) {
      if (!headerSkipped) {
        std::fseek(in.get(), kCafHeaderBytes, SEEK_SET);
        headerSkipped = true;
      }
      const std::size_t frames = std::fread(pcm.data(), static_cast<std::size_t>(frameBytes),
                                            static_cast<std::size_t>(bytes / frameBytes), in.get());
      if (frames > 0) encoder.encode(pcm.data(), static_cast<int>(frames));
      return frames;
    };
    auto idleSince = std::chrono::steady_clock::now();
    for (;;) {
      // Before the first read the position is 0, so the header is still counted and must be taken
      // off; the result is negative while the header is incomplete. Mono example: a 40960-byte
      // file gives 36864, two chunks of 16384 are read, and 4096 bytes wait.
      const long unread = unreadBytes(in.get()) - (headerSkipped ? 0 : kCafHeaderBytes);
      if (unread > chunkBytes) {
        read(chunkBytes);
        continue;
      }
      if (table.contains(entry)) {
        idleSince = std::chrono::steady_clock::now();
      } else if (unread > 0) {
        // The recorder may have written more after `unread` was measured, so this reads until
        // fread returns no frame instead of stopping at that count.
        while (read(std::min(unread, chunkBytes)) > 0) {
        }
        break;
      } else if (std::chrono::steady_clock::now() - idleSince >
                 std::chrono::duration<double>(kLastBytesSeconds)) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::duration<double>(kPollSeconds));
    }
    encoder.flush();
    encoder.tag();
  }
}
