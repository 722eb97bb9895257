/*
 * Checks the one-shot Base64 functions against fixed pairs, then uses them as the reference for an
 * encoder that is fed in pieces. Decoding answers no value for bad input, which keeps that case
 * apart from a valid but empty result.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Base64Encoder.h"

namespace {

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foob", "Zm9vYg=="},
                                                       {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"},
                                                       {std::string("\x00\xff\xfe", 3), "AP/+"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(Base64::encode(plain), encoded);
    EXPECT_EQ(Base64::decode(encoded), plain) << encoded;
  }
}

TEST(Base64Test, DecodingSkipsWhitespaceAndRefusesBadInput) {
  EXPECT_EQ(Base64::decode(" Zm9v\r\nYmE=\n"), "fooba");
  // The list covers missing padding, padding in the wrong place or too much of it, text after the
  // padding, and characters outside the standard alphabet.
  for (const char* bad :
       {"Zm9", "Zm9v=", "Zg=a", "Z===", "====", "Zm9v*mFy", "Zg==Zg==", "Zm-v", "Zm9vYg"}) {
    EXPECT_EQ(Base64::decode(bad), std::nullopt) << bad;
  }
}

TEST(Base64EncoderTest, ChunkedEncodingMatchesOneShotForEverySplit) {
  std::string data;
  // Multiplying by 37 and keeping the low byte spreads the data over the whole byte range; i = 7
  // gives 259, stored as 3.
  for (int i = 0; i < 50; ++i) data.push_back(static_cast<char>(i * 37));
  // Three bytes make four characters, so most chunk sizes leave one or two bytes for the encoder
  // to carry over. The 50 bytes are 16 full groups and 2 spare bytes, which finish() has to write
  // out with padding.
  for (std::size_t chunk = 1; chunk <= 8; ++chunk) {
    Base64Encoder encoder;
    std::string encoded;
    for (std::size_t at = 0; at < data.size(); at += chunk) {
      encoded += encoder.update(std::string_view(data).substr(at, chunk));
    }
    encoded += encoder.finish();
    EXPECT_EQ(encoded, Base64::encode(data)) << "chunk " << chunk;
  }
}

}  // namespace
