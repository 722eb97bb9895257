#pragma once

#include <string>
#include <string_view>

// Encodes a stream in pieces (a large file chunk by chunk): bytes that do not fill a group of
// three are carried to the next chunk, and only finish() pads.
class Base64Encoder {
 public:
  std::string update(std::string_view chunk);
  std::string finish();
  // The same, appending to `out`: a file's encoding can grow in one buffer, chunk by chunk.
  void update(std::string_view chunk, std::string& out);
  void finish(std::string& out);

 private:
  std::string carry_;
};
