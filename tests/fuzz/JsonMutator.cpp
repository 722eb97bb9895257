/*
 * Reads the fuzz input as one JSON value per line, changes the list of lines or one node inside a
 * line, and writes the lines back. Each round picks a node through collect(), and mutateNode()
 * edits it or replaces it with a value from the vocabulary, the input's own strings or a table of
 * edge cases. Walk carries the random generator and the collected nodes between these steps. Input
 * without a usable line, an oversized result and one call in eight go to the plain byte mutator
 * instead.
 */
#include "tests/fuzz/JsonMutator.h"

#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "platform/foundation/JSONReader.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {
using Json = JsonMutator::Json;
// Deep enough to pass most bounds, shallow enough for the mutator's own recursion.
constexpr std::size_t kReadDepth = 2048;

// The node pointers lead into the caller's lines and hold only until those change, so mutate()
// clears them before each round. The harvest holds copies and may outlive a round.
struct Walk {
  std::mt19937 random;
  std::vector<Json*> nodes;
  std::vector<Json> harvest;  // keys and texts of the input, reused elsewhere in it

  std::size_t below(std::size_t bound) {
    return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  }
};

// Adds the node itself before its children, so after one call the node list is never empty. It
// recurses once per level, which is why kReadDepth bounds the parse.
void collect(Json& node, Walk& walk) {
  walk.nodes.push_back(&node);
  if (node.is_string()) walk.harvest.push_back(node);
  if (node.is_object()) {
    for (auto& [key, value] : node.items()) {
      walk.harvest.emplace_back(key);
      collect(value, walk);
    }
  } else if (node.is_array()) {
    for (auto& value : node) collect(value, walk);
  }
}

// Builds from the inside out in a loop, so depth costs no stack here: depth 2 with arrays gives
// [[1]].
Json nested(std::size_t depth, bool arrays) {
  Json value = 1;
  for (std::size_t i = 0; i < depth; ++i) {
    Json outer = arrays ? Json::array() : Json::object();
    if (arrays) outer.push_back(std::move(value));
    if (!arrays) outer["a"] = std::move(value);
    value = std::move(outer);
  }
  return value;
}

// Values at the edges pages and files reach: limits of every width, odd texts, odd paths.
Json edgeValue(Walk& walk) {
  static const Json kEdges = Json::parse(R"([
    0, -1, 1, 2, 3, 4, 5, 0.5, -0.5, 1e-300, 1e308, -1e308, 2147483647, 2147483648, -2147483649,
    4294967296, 9223372036854775807, -9223372036854775808, 18446744073709551615, 1e19, -1e19,
    "", " ", "0", "-1", "1e999", "true", "null", "undefined", "NaN", "%", "%00", "%zz", "\u0000",
    "a\u0000b", "é", "\ud83d\ude00", "../", "../../../../etc/passwd", "/", "//", ".", "..",
    "_www/", "_doc/", "_documents/", "_downloads/", "_doc/../../x", "_doc/a/../../../b",
    "file:///", "file:///etc/passwd", "file://host/x", "http://127.0.0.1:9/", "data:,x",
    "_doc/a.txt", "_doc/d/", "_doc/x.zip", "_doc/i.png", "_doc/v.mp4", "a/b/c", "~/x",
    "../../../../canary/keep", "_doc/../../../../canary/keep", "_doc/../../../../canary/",
    "_doc/../../../canary/keep", "../../../canary/", "native_0", "native_1", "{}", "[]", "{\"a\":", true, false, null, [], {}, [[]], {"": null}
  ])");
  // Half of the draws take a table entry; the others make deep nesting, a long run of one letter,
  // or an integer from -2147483648 to 2147483647.
  switch (walk.below(6)) {
    case 0:
      return nested(1 + walk.below(700), walk.below(2) == 0);
    case 1:
      return std::string(1 + walk.below(70000), static_cast<char>('a' + walk.below(26)));
    case 2:
      return static_cast<std::int64_t>(walk.random()) - (1ll << 31);
    default:
      return kEdges[walk.below(kEdges.size())];
  }
}

// The three sources are equally likely, but an empty vocabulary or harvest falls through to the
// edge values.
Json anyValue(Walk& walk, const std::vector<Json>& vocabulary) {
  std::size_t pick = walk.below(3);
  if (pick == 0 && !vocabulary.empty()) return vocabulary[walk.below(vocabulary.size())];
  if (pick == 1 && !walk.harvest.empty()) return walk.harvest[walk.below(walk.harvest.size())];
  return edgeValue(walk);
}

// Keys must be strings, so another value is used as its JSON text: null becomes "null".
std::string anyKey(Walk& walk, const std::vector<Json>& vocabulary) {
  Json value = anyValue(walk, vocabulary);
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Changes the bytes of one text value as the byte mutator would.
void mutateText(Json& node) {
  std::string text = node.get<std::string>();
  // Sixteen spare bytes let the mutator lengthen the text. The result may be invalid UTF-8, which
  // the final dump has to cope with.
  std::size_t room = text.size() + 16;
  text.resize(room);
  std::size_t size =
      LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(text.data()), room - 16, room);
  text.resize(size);
  node = text;
}

// A choice that does not suit the node's type falls to the last branch, which replaces the whole
// node. A number is therefore always replaced, while a string has its bytes edited one time in
// six.
void mutateNode(Json& node, Walk& walk, const std::vector<Json>& vocabulary) {
  std::size_t choice = walk.below(6);
  if (choice == 0 && node.is_object()) {
    node[anyKey(walk, vocabulary)] = anyValue(walk, vocabulary);
  } else if (choice == 1 && node.is_object() && !node.empty()) {
    auto at = node.begin();
    std::advance(at, static_cast<long>(walk.below(node.size())));
    node.erase(at);
  } else if (choice == 2 && node.is_array()) {
    node.push_back(anyValue(walk, vocabulary));
  } else if (choice == 3 && node.is_array() && !node.empty()) {
    node.erase(walk.below(node.size()));
  } else if (choice == 4 && node.is_string()) {
    mutateText(node);
  } else {
    node = anyValue(walk, vocabulary);
  }
}

void mutateLines(std::vector<Json>& lines, Walk& walk, const std::vector<Json>& vocabulary) {
  std::size_t choice = walk.below(8);
  std::size_t at = walk.below(lines.size());
  if (choice == 0) {
    lines.insert(lines.begin() + static_cast<long>(walk.below(lines.size() + 1)), lines[at]);
  } else if (choice == 1 && lines.size() > 1) {
    lines.erase(lines.begin() + static_cast<long>(at));
  } else if (choice == 2 && lines.size() > 1) {
    std::swap(lines[at], lines[walk.below(lines.size())]);
  } else {
    Json& line = lines[at];
    collect(line, walk);
    // Picked while only the chosen line has been collected, so the node belongs to it. The loop
    // after this adds the other lines' strings to the harvest, which lets a value wander from line
    // to line.
    Json* node = walk.nodes[walk.below(walk.nodes.size())];
    for (auto& other : lines) collect(other, walk);
    mutateNode(*node, walk, vocabulary);
  }
}
}  // namespace

std::size_t JsonMutator::mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                unsigned seed) const {
  Walk walk{std::mt19937(seed), {}, {}};
  std::vector<Json> lines;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string text; std::getline(in, text);) {
    Json line = JSONReader::parse(text, kReadDepth);
    if (!line.is_discarded()) lines.push_back(std::move(line));
  }
  // The first test must come first: mutateLines() indexes the list and needs at least one line.
  if (lines.empty() || walk.below(8) == 0) return LLVMFuzzerMutate(data, size, maxSize);
  for (std::size_t rounds = 1 + walk.below(3); rounds > 0; --rounds) {
    walk.nodes.clear();
    mutateLines(lines, walk, vocabulary_);
  }
  std::string out;
  for (const auto& line : lines) {
    // Compact output keeps each value on one line, as line breaks inside strings are escaped. The
    // replace handler substitutes invalid UTF-8, where the default would throw.
    out += line.dump(-1, ' ', false, Json::error_handler_t::replace);
    out += '\n';
  }
  // The buffer has not been touched yet, so the byte mutator works on the original input.
  if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}
