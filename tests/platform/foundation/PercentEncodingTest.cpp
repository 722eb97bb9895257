/*
 * Runs text through percent encoding with several allowed sets and back through decoding, which
 * needs no set. Malformed escapes and bytes that are not UTF-8 must give no value rather than
 * partial text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/PercentEncoding.h"

namespace {

struct EncodeCase {
  const char* set;
  NSCharacterSet allowed;
  std::string text;
  std::string encoded;
};

TEST(PercentEncodingTest, EncodesWhatEachSetDoesNotAllow) {
  // Holds the space and all 32 ASCII punctuation characters, so the sets can be compared: the path
  // set escapes ";" and "?", while the host set escapes "/", "?" and "@" but keeps the square
  // brackets.
  const std::string punctuation = " !\"#$%&'()*+,/:;<=>?@[\\]^`{|}-._~";
  const EncodeCase cases[] = {
      {"query", NSCharacterSet::URLQueryAllowedCharacterSet(), punctuation,
       "%20!%22%23$%25&'()*+,/:;%3C=%3E?@%5B%5C%5D%5E%60%7B%7C%7D-._~"},
      {"fragment", NSCharacterSet::URLFragmentAllowedCharacterSet(), punctuation,
       "%20!%22%23$%25&'()*+,/:;%3C=%3E?@%5B%5C%5D%5E%60%7B%7C%7D-._~"},
      {"path", NSCharacterSet::URLPathAllowedCharacterSet(), punctuation,
       "%20!%22%23$%25&'()*+,/:%3B%3C=%3E%3F@%5B%5C%5D%5E%60%7B%7C%7D-._~"},
      {"host", NSCharacterSet::URLHostAllowedCharacterSet(), punctuation,
       "%20!%22%23$%25&'()*+,%2F:;%3C=%3E%3F%40[%5C]%5E%60%7B%7C%7D-._~"},
      {"alphanumerics", NSCharacterSet::alphanumericCharacterSet(), "aZ09 -_", "aZ09%20%2D%5F"},
      {"custom", NSCharacterSet::characterSetWithCharactersInString("ab"), "abc", "ab%63"},
      {"utf-8", NSCharacterSet::URLQueryAllowedCharacterSet(), "é ✓", "%C3%A9%20%E2%9C%93"},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(PercentEncoding::encode(c.text, c.allowed), c.encoded) << c.set;
    EXPECT_EQ(PercentEncoding::decode(c.encoded), c.text) << c.set;
  }
}

TEST(PercentEncodingTest, DecodingAcceptsEitherCaseAndRefusesMalformedInput) {
  // The plus sign stays a plus; it is not read as a space, as form encoding would have it.
  EXPECT_EQ(PercentEncoding::decode("a%2fb%2Fc+d"), "a/b/c+d");
  EXPECT_EQ(PercentEncoding::decode(""), "");
  // The last four are well-formed escapes whose bytes are not UTF-8: a byte that never occurs, a
  // lead byte alone, an overlong "/" and a surrogate.
  for (const char* bad : {"%", "%2", "abc%", "%zz", "%G1", "%FF", "%C3", "%C0%AF", "%ED%A0%80"}) {
    EXPECT_EQ(PercentEncoding::decode(bad), std::nullopt) << bad;
  }
}

}  // namespace
