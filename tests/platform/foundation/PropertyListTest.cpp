/*
 * Checks that JSON values survive the trip through property lists, and that parsing refuses input
 * that is malformed, too deep or too large once expanded. The parameterised tests run once for the
 * XML format and once for the binary one, mostly by serializing a value and parsing the bytes
 * back. The remaining tests feed hand-made bytes to the parser, with chainOfArrays building binary
 * lists that the serializer would not produce, such as shared or circular references.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/foundation/JSONReader.h"
#include "platform/foundation/PropertyList.h"

namespace {

using Json = nlohmann::ordered_json;
using Format = PropertyList::Format;

class PropertyListTest : public testing::TestWithParam<Format> {};

TEST_P(PropertyListTest, RoundTripsEveryJsonKindInOrder) {
  // The value of "big" is 2^53 + 1, which a double cannot hold, so integers must not pass through
  // floating point on the way.
  const Json value = {{"zeta", "last key first"},
                      {"name", "Ünïcode ✓"},
                      {"count", -42},
                      {"big", 9'007'199'254'740'993},
                      {"ratio", 0.1},
                      {"tiny", 1e-300},
                      {"on", true},
                      {"off", false},
                      {"list", {1, "two", {{"three", 3}}, Json::array()}},
                      {"empty", Json::object()}};
  const auto bytes = PropertyList::serialize(value, GetParam());
  ASSERT_TRUE(bytes);
  const auto back = PropertyList::parse(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, value);
  EXPECT_EQ(back->dump(), value.dump());  // same key order
}

TEST_P(PropertyListTest, LeavesOutNullsAndRefusesANullDocument) {
  // Property lists have no null. Dropping one from a list moves the later elements down, so [1,
  // null, 2] comes back as [1, 2].
  const Json value = {{"kept", 1}, {"gone", nullptr}, {"list", {1, nullptr, 2}}};
  const auto back = PropertyList::parse(*PropertyList::serialize(value, GetParam()));
  EXPECT_EQ(*back, (Json{{"kept", 1}, {"list", {1, 2}}}));
  EXPECT_FALSE(PropertyList::serialize(nullptr, GetParam()));
}

TEST_P(PropertyListTest, WritesFilesAtomicallyAndReadsThemBack) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("orvo-plist-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  const std::string path = (folder / "nested" / "Info.plist").string();
  ASSERT_TRUE(PropertyList::writeFile(path, {{"CFBundleName", "Demo"}}, GetParam()));
  // The second write goes over an existing file, so replacing is covered as well as creating the
  // missing folders.
  ASSERT_TRUE(PropertyList::writeFile(path, {{"CFBundleName", "Demo 2"}}, GetParam()));
  EXPECT_EQ(*PropertyList::readFile(path), (Json{{"CFBundleName", "Demo 2"}}));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "nested"), {}), 1);
  std::filesystem::remove_all(folder);
}

TEST_P(PropertyListTest, RefusesNestingDeeperThanTheJSONBound) {
  // Wraps a leaf in the given number of containers, arrays on even levels and dictionaries on odd
  // ones, so both kinds count towards the depth: nested(2) is {"k": ["leaf"]}.
  auto nested = [](std::size_t depth) {
    Json value = "leaf";
    for (std::size_t level = 0; level < depth; ++level) {
      value = level % 2 == 0 ? Json::array({std::move(value)}) : Json{{"k", std::move(value)}};
    }
    return value;
  };
  // The bound itself is still accepted and one level more is refused. The refusal is expected from
  // parse; the serializer's result is dereferenced in both cases.
  const std::size_t bound = JSONReader::maxDepth();
  const auto within = PropertyList::parse(*PropertyList::serialize(nested(bound), GetParam()));
  ASSERT_TRUE(within);
  EXPECT_EQ(*within, nested(bound));
  EXPECT_FALSE(PropertyList::parse(*PropertyList::serialize(nested(bound + 1), GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Formats, PropertyListTest, testing::Values(Format::xml, Format::binary));

TEST(PropertyListReadTest, MapsDatesToSecondsSince1970AndDataToBase64) {
  const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>when</key><date>2001-01-01T00:01:40Z</date>
  <key>blob</key><data>AAEC/w==</data>
  <key>n</key><integer>7</integer>
</dict>
</plist>)";
  const auto value = PropertyList::parse(xml);
  ASSERT_TRUE(value);
  // 2001-01-01T00:00:00Z is 978307200 in Unix time, and the extra minute and 40 seconds add 100.
  // Data stays as its base64 text because JSON has no byte type.
  EXPECT_EQ(*value, (Json{{"when", 978'307'300.0}, {"blob", "AAEC/w=="}, {"n", 7}}));
}

// A binary list of `count` arrays where array i refers `refs` times to array i + 1 (the last
// refers to `last` or is empty): 4-byte refs and offsets.
std::string chainOfArrays(uint32_t count, int refs, std::optional<uint32_t> last = std::nullopt) {
  // Appends the low `width` bytes of the value, most significant first, as the binary format
  // requires. The trailer uses it with a width of 8.
  auto be32 = [](std::string& out, uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
      out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
  };
  std::string bytes = "bplist00";
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < count; ++i) {
    offsets.push_back(static_cast<uint32_t>(bytes.size()));
    const bool tail = i + 1 == count;
    if (tail && !last) {
      // In an array marker the high four bits are 0xA and the low four are the element count, so
      // this is an empty array. A count of 15 would mean that the length follows separately, so
      // `refs` must stay below 15.
      bytes.push_back(static_cast<char>(0xA0));
      continue;
    }
    bytes.push_back(static_cast<char>(0xA0 | refs));
    for (int r = 0; r < refs; ++r) be32(bytes, tail ? *last : i + 1, 4);
  }
  const uint64_t table = bytes.size();
  for (uint32_t offset : offsets) be32(bytes, offset, 4);
  // The trailer is 32 bytes: six zeros, the offset width, the reference width, then the object
  // count, the root's index and the position of the offset table as 8-byte numbers.
  bytes.append(6, '\0');
  bytes.push_back(4);
  bytes.push_back(4);
  be32(bytes, count, 8);
  be32(bytes, 0, 8);
  be32(bytes, table, 8);
  return bytes;
}

TEST(PropertyListReadTest, MeasuresOutsideBytesBeforeTheParserBuildsATree) {
  EXPECT_EQ(*PropertyList::parse(chainOfArrays(3, 1)), Json::array({Json::array({Json::array()})}));
  // Three stored objects become seven arrays, since a shared object is copied at each reference.
  // That doubling per level is what the 60-level case below relies on.
  EXPECT_EQ(PropertyList::parse(chainOfArrays(3, 2))->dump(), "[[[],[]],[[],[]]]");
  // Deep enough to overflow the stack of a recursive parser or destructor.
  EXPECT_FALSE(PropertyList::parse(chainOfArrays(200'000, 1)));
  std::string xml = "<plist>";
  for (int i = 0; i < 200'000; ++i) xml += "<array>";
  EXPECT_FALSE(PropertyList::parse(xml + "</plist>"));
  // Closes hidden where the parser sees none do not lower the count.
  std::string hidden = "<plist>";
  // Each round opens one array and shows two false closes. A scan that counted those would see the
  // depth fall, while the real nesting reaches 600.
  for (int i = 0; i < 600; ++i) hidden += "<array><!-- </array> --><![CDATA[</array>]]>";
  EXPECT_FALSE(PropertyList::parse(hidden));
  // 60 levels of two references each: 2^60 objects once the references are copied.
  EXPECT_FALSE(PropertyList::parse(chainOfArrays(60, 2)));
  // An array that contains itself.
  EXPECT_FALSE(PropertyList::parse(chainOfArrays(2, 1, 0)));
}

TEST(PropertyListReadTest, RefusesWhatIsNotAPropertyList) {
  // The last two look right at the start: one breaks off after a key without a value, the other is
  // the binary signature with no trailer.
  for (const std::string bytes : {"", "not a plist", "<plist><dict><key>a</key>", "bplist00"}) {
    EXPECT_FALSE(PropertyList::parse(bytes)) << bytes;
  }
  EXPECT_FALSE(PropertyList::readFile("/nonexistent/Info.plist"));
}

}  // namespace
