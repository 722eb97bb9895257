// The response bodies of the download benchmarks.
#pragma once

#include <string>

// Prose, with a line break now and then, or JSON records, with an escape every few bytes.
inline const std::string kProse =
    "The quick brown fox jumps over the lazy dog while the five boxing wizards jump quickly.\n";
inline const std::string kRecords = "{\"id\":12345,\"name\":\"item\",\"tags\":[\"a\",\"b\"]},\n";

// `line` repeated to exactly `size` bytes.
inline std::string bodyOf(const std::string& line, std::size_t size) {
  std::string body;
  body.reserve(size + line.size());
  while (body.size() < size) body += line;
  body.resize(size);
  return body;
}
