#include "plugins/core/NXXHRResponseText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using Encoding = KJNetTextDecoder::Encoding;

std::string hostWriter(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The chunk state is written by hand; its text must be what the host's writer would make.
TEST(NXXHRResponseText, EscapesExactlyAsTheHostsJSONWriter) {
  std::string everyAscii;
  for (int c = 0; c < 128; ++c) everyAscii += static_cast<char>(c);
  std::string acrossBlocks(9000, 'x');  // escapes on and beside the 4 KiB block edges
  acrossBlocks[4095] = '"';
  acrossBlocks[4096] = '\x01';
  acrossBlocks[8191] = '\n';
  acrossBlocks.replace(6000, 3, "\xE4\xB8\xAD");
  std::string dense;  // escapes at every offset of a word, several to a word
  for (int i = 0; i < 300; ++i) dense += std::string(i % 9, 'a') + "\"\\\n\x7f\xC3\xA9\"";
  std::string named;  // only two-character escapes, at every offset of sixteen bytes
  for (int i = 0; i < 40; ++i) named += std::string(i % 17, 'b') + "\"\b\t\n\f\r\\";
  const std::string texts[] = {
      everyAscii,
      acrossBlocks,
      dense,
      named,
      "\xE4\xB8\xAD\xF0\x9F\x98\x80 \xC2\xA0/\\\"",
      "plain text long enough for whole words\"at an odd place\x1f and\\ends",
      "",
  };
  for (const std::string& text : texts) {
    std::string escaped;
    NXXHRResponseText::appendEscaped(text, escaped);
    EXPECT_EQ('"' + escaped + '"', hostWriter(text));
  }
}

std::string textOf(const MVRSharedText& shared) {
  std::string text;
  shared.read(shared.size(), [&text](std::string_view all) { text = all; });
  return text;
}

// The chunk states share one growing text: what one state carried never changes after it.
TEST(NXXHRResponseText, GrowsOneSharedTextChunkByChunk) {
  NXXHRResponseText utf8(Encoding::utf8, "[");
  const std::string body = "line\n\"\xE4\xB8\xAD\" and more text after it";
  std::vector<std::string> seen;
  for (char byte : body) {
    utf8.append(std::string_view(&byte, 1));
    seen.push_back(textOf(*utf8.json()));
  }
  EXPECT_TRUE(utf8.decodes());
  EXPECT_EQ(textOf(*utf8.json()), "[" + hostWriter(body).substr(1, hostWriter(body).size() - 2));
  for (const std::string& earlier : seen) EXPECT_TRUE(textOf(*utf8.json()).starts_with(earlier));

  NXXHRResponseText gbk(Encoding::gb18030, "");
  gbk.append("a\xD6");
  EXPECT_FALSE(gbk.decodes());  // ends inside a character
  gbk.append("\xD0\n");
  EXPECT_TRUE(gbk.decodes());
  EXPECT_EQ(textOf(*gbk.json()), "a\xE4\xB8\xAD\\n");
}

// A download's text outgrows ordinary memory and moves into huge pages, reserved for an
// announced length or not: every byte written before the move is still there after it.
TEST(NXXHRResponseText, SharedTextKeepsItsBytesAcrossMovesIntoHugePages) {
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{3} << 20}) {
    SCOPED_TRACE(reserved);
    MVRSharedText shared("{");
    shared.reserve(reserved);
    std::string expected = "{";
    for (const std::size_t size :
         {std::size_t{700} << 10, std::size_t{1500} << 10, std::size_t{2} << 20}) {
      std::string piece(size, '\0');
      for (std::size_t i = 0; i < size; ++i)
        piece[i] = static_cast<char>('a' + (expected.size() + i) % 23);
      shared.append(piece);
      expected += piece;
      ASSERT_EQ(shared.size(), expected.size());
    }
    EXPECT_EQ(textOf(shared), expected);
  }
}

}  // namespace
