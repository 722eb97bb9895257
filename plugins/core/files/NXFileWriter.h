#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plugins/core/files/NXFileError.h"

// Changes the contents of an existing file in place, flushed to storage before answering.
// Neither operation ever empties the file first: data that is to be kept is written before
// anything is cut, so a crash midway loses nothing that was meant to stay.
class NXFileWriter {
 public:
  using Failure = NXFileError::Failure;

  // Replaces everything from `position` on with `data`; the file must exist. A position past
  // the end fills the gap with zero bytes.
  static Failure writeAt(const std::string& path, std::string_view data, std::int64_t position);
  // Moves the (up to) `size` bytes that start at `position` to the front, then sets the
  // length to `size` (zero-filled past the moved bytes). `offset`: the number moved.
  static Failure truncateInPlace(const std::string& path, std::int64_t size, std::int64_t position,
                                 std::int64_t& offset);
};
