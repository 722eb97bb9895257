/*
 * Checks percent-encoding of whole addresses, where delimiters and existing percent signs must
 * survive. Text that is already escaped is therefore not escaped twice, while other bytes are
 * encoded singly, so a three-byte UTF-8 character becomes three escapes such as %E4%B8%AD.
 */
#include "host/ZVURLEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(ZVURLEncoding, EscapesOnlyWhatCannotStandInAnAddress) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://h:8080/a/b?x=1&y=2#top", "http://h:8080/a/b?x=1&y=2#top"},
      {"http://h/a b", "http://h/a%20b"},
      {"http://h/already%20escaped", "http://h/already%20escaped"},
      {"http://h/\xE4\xB8\xAD?q=\xE6\x96\x87", "http://h/%E4%B8%AD?q=%E6%96%87"},
      {"http://h/\"<>\\^`{|}", "http://h/%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"http://h/\r\n\t", "http://h/%0D%0A%09"},
      {"http://[::1]:80/~user/(x)*+,;='!$", "http://[::1]:80/~user/(x)*+,;='!$"},
      {"", ""},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(ZVURLEncoding::zv_URLEncode(text), encoded);
}

}  // namespace
