#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
class UTF8 {
 public:
  enum class End { complete, partialTail, invalid };
  struct Scan {
    std::size_t valid;  // bytes of whole, valid characters from the start
    End end;            // why the scan stopped at `valid`
  };

  // A tail that is the beginning of a valid character answers partialTail.
  static Scan scan(std::string_view bytes);
  static bool isValid(std::string_view bytes) { return scan(bytes).end == End::complete; }
  // Appends `bytes` to `text` with each maximal ill-formed subpart (a cut sequence, a stray
  // continuation, a byte that never leads) replaced by one U+FFFD.
  static void appendRepairing(std::string& text, std::string_view bytes);
};
