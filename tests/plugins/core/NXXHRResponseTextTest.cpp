#include "plugins/core/NXXHRResponseText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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
  const std::string texts[] = {
      everyAscii,
      acrossBlocks,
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

TEST(NXXHRResponseText, KeepsTheWholeTextAndItsJSONAcrossChunks) {
  NXXHRResponseText utf8(Encoding::utf8, "[");
  const std::string body = "line\n\"\xE4\xB8\xAD\" and more text after it";
  for (char byte : body) {
    utf8.append(std::string_view(&byte, 1));
    utf8.jsonWith("]");  // a tail between chunks is replaced, never kept
  }
  ASSERT_NE(utf8.text(), nullptr);
  EXPECT_EQ(*utf8.text(), body);
  EXPECT_EQ(utf8.jsonWith("]"),
            "[" + hostWriter(body).substr(1, hostWriter(body).size() - 2) + "]");
  EXPECT_EQ(utf8.jsonWith(""), "[" + hostWriter(body).substr(1, hostWriter(body).size() - 2));

  NXXHRResponseText gbk(Encoding::gb18030, "");
  gbk.append("a\xD6");
  EXPECT_EQ(gbk.text(), nullptr);  // ends inside a character
  gbk.append("\xD0\n");
  ASSERT_NE(gbk.text(), nullptr);
  EXPECT_EQ(*gbk.text(), "a\xE4\xB8\xAD\n");
  EXPECT_EQ(gbk.jsonWith("!"), "a\xE4\xB8\xAD\\n!");
}

}  // namespace
