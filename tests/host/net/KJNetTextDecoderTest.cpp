/*
 * Feeds KJNetTextDecoder byte chunks in UTF-8 and GB 18030 and checks the UTF-8 text that comes
 * out, first from fixed chunks and then from bodies served over loopback HTTP. append returns
 * newly decoded text, which the tests collect; decodes tells whether everything so far forms
 * whole, valid characters; finish marks the end of the body. textOf joins the collected text and
 * that verdict into one optional value to compare.
 */
#include "host/net/KJNetTextDecoder.h"

#include <optional>

#include "tests/host/net/NetTestSupport.h"

namespace {

using Encoding = KJNetTextDecoder::Encoding;

// "中文" in GB 18030 (the GBK range) and in UTF-8.
const std::string kGbk = "\xD6\xD0\xCE\xC4";
const std::string kUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";

// What the decoder handed back so far, when the whole body so far decodes.
std::optional<std::string> textOf(const KJNetTextDecoder& decoder, const std::string& decoded) {
  return decoder.decodes() ? std::optional<std::string>(decoded) : std::nullopt;
}

TEST(KJNetTextDecoderTest, CarriesSplitCharactersAcrossChunks) {
  struct Case {
    Encoding encoding;
    std::vector<std::string> chunks;
    std::vector<std::optional<std::string>> textAfterEach;
    std::optional<std::string> textAtEnd;
  };
  // In the first case E4 B8 AD is one character spread over three chunks, so there is no text
  // until AD arrives, and then "a" and "b" appear around it. A body that ends inside a character
  // stays undecodable after finish. FF is invalid in UTF-8, and the valid "more" after it does not
  // repair the verdict. 81 30 81 30 is a single four-byte GB 18030 character, U+0080.
  const std::vector<Case> cases = {
      {Encoding::utf8,
       {"a\xE4", "\xB8",
        "\xAD"
        "b"},
       {std::nullopt, std::nullopt,
        "a\xE4\xB8\xAD"
        "b"},
       "a\xE4\xB8\xAD"
       "b"},
      {Encoding::utf8, {"ok\xE4\xB8"}, {std::nullopt}, std::nullopt},
      {Encoding::utf8, {"ok", "\xFF", "more"}, {"ok", std::nullopt, std::nullopt}, std::nullopt},
      {Encoding::utf8, {"", "x"}, {"", "x"}, "x"},
      {Encoding::gb18030,
       {"x\xD6", "\xD0\xCE", "\xC4"},
       {std::nullopt, std::nullopt, "x" + kUtf8},
       "x" + kUtf8},
      {Encoding::gb18030, {"\x81\x30", "\x81\x30"}, {std::nullopt, "\xC2\x80"}, "\xC2\x80"},
      {Encoding::gb18030, {"a\xD6"}, {std::nullopt}, std::nullopt},
      {Encoding::gb18030,
       {"a\xFF"
        "b"},
       {std::nullopt},
       std::nullopt},
      {Encoding::utf8, {kGbk}, {std::nullopt}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.chunks));
    KJNetTextDecoder decoder(c.encoding);
    std::string decoded;
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      decoded += decoder.append(c.chunks[i]);
      EXPECT_EQ(textOf(decoder, decoded), c.textAfterEach[i]) << "after chunk " << i;
    }
    decoder.finish();
    EXPECT_EQ(textOf(decoder, decoded), c.textAtEnd);
  }
}

TEST(KJNetTextDecoderTest, DecodesLargeBodiesChunkByChunk) {
  std::string body;
  for (int i = 0; i < 50'000; ++i) body += kGbk + "ab";
  std::string expected;
  for (int i = 0; i < 50'000; ++i) expected += kUtf8 + "ab";
  KJNetTextDecoder decoder(Encoding::gb18030);
  std::string decoded;
  // The body repeats a 6-byte unit and 4093 % 6 is 1, so each cut falls one byte further into the
  // unit than the last. The cuts therefore land inside both two-byte characters as well as between
  // characters.
  for (std::size_t at = 0; at < body.size(); at += 4093) {
    decoded += decoder.append(std::string_view(body).substr(at, 4093));
  }
  decoder.finish();
  EXPECT_EQ(textOf(decoder, decoded), expected);
}

// Bodies from the wire, in whatever pieces the network delivers them.
TEST_F(NetTest, DecodesServedGbkAndRejectsInvalidUtf8) {
  LoopbackHttpServer::Response gbk;
  gbk.headers = {{"Content-Type", "text/plain; charset=GBK"}};
  gbk.chunks = {"\xD6", "\xD0\xCE", "\xC4"};
  server_.route("/gbk", gbk);
  // C3 opens a two-byte UTF-8 sequence, but "(" cannot continue it, so the whole body is refused
  // in spite of its readable start.
  server_.route("/bad", LoopbackHttpServer::Response::text("fine\xC3(bad"));

  for (const auto& [path, encoding, expected] :
       std::vector<std::tuple<std::string, Encoding, std::optional<std::string>>>{
           {"/gbk", Encoding::gb18030, kUtf8}, {"/bad", Encoding::utf8, std::nullopt}}) {
    auto exchange = begin(server_.url(path));
    KJNetTextDecoder decoder(encoding);
    std::string decoded;
    exchange->delegate->onData = [&](const std::string& data) { decoded += decoder.append(data); };
    run(*exchange);
    decoder.finish();
    EXPECT_EQ(textOf(decoder, decoded), expected) << path;
  }
}

}  // namespace
