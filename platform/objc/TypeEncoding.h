// Reading Objective-C type encodings: splitting method encodings into their types, the
// size and alignment of a type under the C layout rules, and its libffi description.
#pragma once

#include <ffi.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Interns an encoding text so equal encodings share one pointer.
const char* objc_internTypes(const std::string& types);

class TypeEncoding {
 public:
  struct Layout {
    std::size_t size;
    std::size_t alignment;
  };

  // Drops the leading qualifiers (const, in, out, by copy...).
  static std::string_view withoutQualifiers(std::string_view type);
  // Length of the first complete type of the text (with its qualifiers), 0 when malformed.
  static std::size_t typeLength(std::string_view text);
  // The return type followed by every argument type; frame offsets are dropped. Empty when
  // the encoding is malformed.
  static std::vector<std::string> splitMethodTypes(std::string_view types);
  // Size and alignment under the C layout rules; nothing for unknown or unsized types.
  static std::optional<Layout> layout(std::string_view type);
  // The libffi type of one complete type; null when it has none. Structure types are built
  // once per encoding and kept for the life of the process.
  static ffi_type* ffiType(std::string_view type);
};
