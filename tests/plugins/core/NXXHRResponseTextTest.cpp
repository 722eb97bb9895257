#include "plugins/core/NXXHRResponseText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;
using Encoding = KJNetTextDecoder::Encoding;

// The chunk state is written by hand; its text must be what the host's writer would make.
TEST(NXXHRResponseText, EscapesExactlyAsTheHostsJSONWriter) {
  std::string everyAscii;
  for (int c = 0; c < 128; ++c) everyAscii += static_cast<char>(c);
  for (const std::string& text :
       {everyAscii, std::string("\xE4\xB8\xAD\xF0\x9F\x98\x80 \xC2\xA0/\\\""), std::string()}) {
    std::string escaped;
    NXXHRResponseText::appendEscaped(text, escaped);
    EXPECT_EQ('"' + escaped + '"', Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

TEST(NXXHRResponseText, KeepsTheWholeTextAndItsEscapedFormAcrossChunks) {
  NXXHRResponseText utf8(Encoding::utf8);
  const std::string body = "line\n\"\xE4\xB8\xAD\"";
  std::string escapedAll;
  NXXHRResponseText::appendEscaped(body, escapedAll);
  for (char byte : body) utf8.append(std::string_view(&byte, 1));
  ASSERT_NE(utf8.text(), nullptr);
  EXPECT_EQ(*utf8.text(), body);
  EXPECT_EQ(utf8.escaped(), escapedAll);

  NXXHRResponseText gbk(Encoding::gb18030);
  gbk.append("a\xD6");
  EXPECT_EQ(gbk.text(), nullptr);  // ends inside a character
  gbk.append("\xD0\n");
  ASSERT_NE(gbk.text(), nullptr);
  EXPECT_EQ(*gbk.text(), "a\xE4\xB8\xAD\n");
  EXPECT_EQ(gbk.escaped(), "a\xE4\xB8\xAD\\n");
}

}  // namespace
