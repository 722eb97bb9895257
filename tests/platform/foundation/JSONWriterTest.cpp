/*
 * Holds the writer to byte equality with nlohmann's own dump over a table of scalars, strings and
 * containers, then checks that the append calls extend a caller's buffer. The library computes the
 * expected text at run time, so the table lists only inputs.
 */
#include "platform/foundation/JSONWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

std::string reference(const Json& value) {
  // Indent -1 gives compact output. The replace handler turns invalid UTF-8 into U+FFFD; the
  // default strict handler would throw on the malformed strings in the table.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Answers already pinned elsewhere must not change by a byte: the reference serialiser is the
// judge for every kind of value, including its float forms and its U+FFFD placement.
TEST(JSONWriter, WritesExactlyWhatTheReferenceSerialiserWrites) {
  const std::vector<Json> cases = {
      nullptr,
      true,
      false,
      0,
      -1,
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::uint64_t>::max(),
      0.0,
      -0.0,
      1.0,
      0.1,
      1e21,
      1e-7,
      123456789012345680.0,
      -2.5e-300,
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      "",
      "plain",
      "quote \" backslash \\ slash / tab \t newline \n cr \r bs \b ff \f",
      std::string("nul \0 unit \x1f del \x7f", 19),
      "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80",
      "cut \xE2\x82",
      "stray \x80\x80 lead \xC3( overlong \xC0\xAF surrogate \xED\xA0\x80 high \xF4\x90\x80\x80",
      Json::array(),
      Json::object(),
      Json{{"b", 1}, {"a", Json::array({1, "x", nullptr, Json::object()})}},
      Json{{"k\xFF", "v\xFE"}, {"\"", {{"n", 1.5}}}},
      Json::binary({1, 2, 3}),
  };
  for (const Json& value : cases) {
    EXPECT_EQ(JSONWriter::write(value), reference(value)) << reference(value);
  }
}

TEST(JSONWriter, AppendsToWhatIsThere) {
  std::string out = "prefix:";
  JSONWriter::append(out, Json{{"a", "b"}});
  JSONWriter::appendString(out, "\n");
  JSONWriter::appendInteger(out, -42);
  JSONWriter::appendDouble(out, 2.0);
  // No call adds a separator, so -42 and 2.0 run together as -422.0; the double keeps its .0.
  EXPECT_EQ(out, "prefix:{\"a\":\"b\"}\"\\n\"-422.0");
}
