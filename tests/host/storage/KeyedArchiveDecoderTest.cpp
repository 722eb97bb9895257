/*
 * Builds keyed archives with ArchiveBuilder and checks which ones KeyedArchiveDecoder turns into
 * JSON and which it refuses with nullopt. A last test does the same for LegacyCipher, sealing a
 * text and opening it with right and wrong input. The builder's calls return references, so a
 * dictionary is normally built after the objects it names.
 */
#include "host/storage/KeyedArchiveDecoder.h"

#include <gtest/gtest.h>

#include <string>

#include "host/storage/LegacyCipher.h"
#include "tests/host/storage/StorageTestSupport.h"

namespace {

using storage_test::ArchiveBuilder;
using Json = nlohmann::ordered_json;

TEST(KeyedArchiveDecoder, ReadsDictionariesAndTextsOnly) {
  ArchiveBuilder builder;
  const uint64_t inner = builder.dictionary({{builder.text("deep"), builder.mutableText("yes")}});
  const uint64_t root = builder.dictionary({
      {builder.text("text"), builder.text("plain")},
      {builder.text("nested"), inner},
      {builder.text("number"), builder.number(7)},
      {builder.text("nothing"), 0},
      {builder.number(1), builder.text("key is not text")},
  });
  // A value that is neither text nor dictionary keeps its key and becomes null, as "number" and
  // "nothing" do. An entry whose key is not text is left out altogether.
  const Json expected = {
      {"text", "plain"}, {"nested", {{"deep", "yes"}}}, {"number", nullptr}, {"nothing", nullptr}};
  EXPECT_EQ(KeyedArchiveDecoder::decode(builder.archive(root)), expected);
  EXPECT_EQ(KeyedArchiveDecoder::decode(builder.archive(root, "custom")), expected);
}

TEST(KeyedArchiveDecoder, RefusesMalformedAndUnboundedArchives) {
  ArchiveBuilder cyclic;
  // The reference is reserved before the dictionary is filled, so that the dictionary can name
  // itself as a value.
  const uint64_t self = cyclic.reserve();
  cyclic.fillDictionary(self, {{cyclic.text("self"), self}});

  ArchiveBuilder tooDeep;
  uint64_t node = tooDeep.text("leaf");
  // The <= gives kMaxDepth + 1 dictionaries around the leaf, which must already be too many.
  for (int i = 0; i <= KeyedArchiveDecoder::kMaxDepth; ++i) {
    node = tooDeep.dictionary({{tooDeep.text("next"), node}});
  }

  // Each level refers to the next twice: a small file that would expand to 2^40 entries.
  ArchiveBuilder shared;
  uint64_t level = shared.text("leaf");
  // Thirty rounds of doubling make 2^30 paths to the one leaf, while the archive grows by just one
  // dictionary and its texts each round.
  for (int i = 0; i < 30; ++i) {
    level = shared.dictionary({{shared.text("a"), level}, {shared.text("b"), level}});
  }

  ArchiveBuilder dangling;
  const uint64_t broken = dangling.dictionary({{dangling.text("k"), 999}});

  plist_t notArchive = plist_new_dict();
  plist_dict_set_item(notArchive, "root", plist_new_string("x"));

  const std::pair<const char*, std::string> cases[] = {
      {"cycle", cyclic.archive(self)},
      {"too deep", tooDeep.archive(node)},
      {"exponential sharing", shared.archive(level)},
      {"dangling reference", dangling.archive(broken)},
      {"plain property list", storage_test::serialize(notArchive, true)},
      {"not a property list", "bplist00 garbage"},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_EQ(KeyedArchiveDecoder::decode(bytes), std::nullopt) << name;
  }
}

TEST(LegacyCipher, DecipherRefusesWrongKeysAndShapes) {
  const std::string key = "mwpfqzrtkbhxagve";
  const std::string sealed = storage_test::encrypt("sixteen bytes!!! and more", key);
  // Opening the sealed text with its own 16-character key comes first, so the refusals below are
  // due to the changed input: a key too short or one character too long, data one byte short, or
  // no data.
  EXPECT_EQ(LegacyCipher::decrypt(sealed, key), "sixteen bytes!!! and more");
  const std::pair<std::string, std::string> cases[] = {
      {sealed, "short"},
      {sealed, key + "x"},
      {sealed.substr(0, sealed.size() - 1), key},
      {"", key},
  };
  for (const auto& [bytes, wrongKey] : cases) {
    EXPECT_EQ(LegacyCipher::decrypt(bytes, wrongKey), std::nullopt) << wrongKey;
  }
}

}  // namespace
