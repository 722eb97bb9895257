// Encodes a recording to MP3 (LAME) while it is being made: the recorder writes 16-bit PCM
// into a CAF file whose samples start at byte 4096, and this task follows the growing file,
// encoding 8192 frames at a time, until the recording has left the table and everything is
// read. Runs on a background queue; allocates its buffers once.
#pragma once

#include <memory>

#include "plugins/media/audio/NXRecorderTable.h"

class NXMp3Converter {
 public:
  static constexpr std::size_t kChunkFrames = 8192;
  static constexpr std::size_t kMp3BufferBytes = 8192;
  static constexpr long kCafHeaderBytes = 4096;
  static constexpr double kPollSeconds = 0.05;
  // How long the task waits for the recorder's last bytes once the recording has left the
  // table with nothing unread, before it finishes the file.
  static constexpr double kLastBytesSeconds = 1;

  // Sets the entry's `finished` when the MP3 file is flushed, tagged and closed and the CAF
  // file deleted.
  static void run(const std::shared_ptr<NXRecorderTable>& table,
                  const std::shared_ptr<NXRecorderEntry>& entry);

 private:
  static void convert(const NXRecorderTable& table, const std::shared_ptr<NXRecorderEntry>& entry);
};
