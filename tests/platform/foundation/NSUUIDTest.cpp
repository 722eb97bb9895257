/*
 * Checks that generated identifiers come out as distinct upper-case version 4 UUIDs, and that
 * parsing takes either letter case but refuses text that strays from the hyphenated layout.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/foundation/NSUUID.h"

namespace {

TEST(NSUUIDTest, IsARandomVersion4InUpperCase) {
  // The literal 4 is the version digit, and [89AB] is a digit whose top two bits are the variant
  // 10.
  const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string text = NSUUID::UUID().UUIDString();
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(NSUUIDTest, ParsesTheTextFormInEitherCase) {
  const auto parsed = NSUUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(parsed->bytes()[0], 0xE6);
  // One fault per entry: empty, no hyphens, one digit short, an underscore for the last hyphen, a
  // letter outside A to F.
  for (const char* bad :
       {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F"}) {
    EXPECT_FALSE(NSUUID::fromString(bad)) << bad;
  }
}

}  // namespace
