/*
 * Checks that JSON text parses up to a nesting bound, 512 by default or the second argument, and
 * that deeper or malformed text yields a discarded value instead of an exception.
 */
#include "platform/foundation/JSONReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(std::size_t depth, char open, char close) {
  return std::string(depth, open) + std::string(depth, close);
}

}  // namespace

TEST(JSONReader, ParsesWithinTheBound) {
  EXPECT_EQ(JSONReader::parse(R"({"a": [1, {"b": "x"}]})")["a"][1]["b"], "x");
  EXPECT_FALSE(JSONReader::parse(nested(512, '[', ']')).is_discarded());
  EXPECT_FALSE(JSONReader::parse(nested(3, '[', ']'), 3).is_discarded());
}

TEST(JSONReader, RefusesDeeperNestingAndMalformedText) {
  EXPECT_TRUE(JSONReader::parse(nested(513, '[', ']')).is_discarded());
  EXPECT_TRUE(JSONReader::parse(nested(100000, '[', ']')).is_discarded());
  EXPECT_TRUE(JSONReader::parse(std::string(100000, '{')).is_discarded());
  EXPECT_TRUE(JSONReader::parse(nested(4, '[', ']'), 3).is_discarded());
  EXPECT_TRUE(JSONReader::parse("{\"a\":").is_discarded());
}

TEST(JSONReader, BracketsInsideStringsDoNotCount) {
  // One array holds one string, so the real depth is 1 despite 1200 brackets. The escaped quote
  // between the runs must not end the string; it decodes to one character, giving 600 + 1 + 600 =
  // 1201.
  const std::string text = "[\"" + std::string(600, '[') + "\\\"" + std::string(600, '{') + "\"]";
  const auto value = JSONReader::parse(text);
  ASSERT_FALSE(value.is_discarded());
  EXPECT_EQ(value[0].get<std::string>().size(), 1201u);
}
