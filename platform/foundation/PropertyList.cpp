/*
 * Converts property list bytes to JSON values and back through libplist. Reading checks the raw
 * bytes against depth and node limits, loads the library, parses, checks the depth of the
 * resulting tree and only then recurses through toJson; a failure at one of these steps gives
 * nullopt. Writing builds a libplist tree with fromJson and serializes it as XML or binary. The
 * node helpers call PlistLibrary::api(), so the library must be loaded before they run.
 */
#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/PlistLibrary.h"
#include "platform/foundation/PropertyListBounds.h"

namespace {

using Json = nlohmann::ordered_json;

// Frees a node with everything below it. Wrap roots only: a node inside an array or dictionary
// belongs to its container and would be freed twice.
struct NodeDeleter {
  void operator()(plist_t node) const { PlistLibrary::api().plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// For keys and buffers that libplist allocates and hands over; they are released with free, not
// delete.
struct TextDeleter {
  void operator()(char* text) const { std::free(text); }
};
using Text = std::unique_ptr<char, TextDeleter>;

// The node limit is a flat allowance plus a share for each input byte: 1,000 bytes may stand for
// 1,048,576 + 16,000 = 1,064,576 nodes.
constexpr std::size_t kBaseNodes = 1 << 20;
constexpr std::size_t kNodesPerByte = 16;

// Plist dates count from 2001-01-01; ours count from 1970.
constexpr double kSecondsFrom1970To2001 = 978'307'200.0;

Json toJson(plist_t node);

// Whether no array or dictionary lies more than `levels` deep; looks no deeper than that, so
// the check itself stays within the bound that makes the conversion safe.
bool nestedWithin(plist_t node, std::size_t levels) {
  const plist_type type = PlistLibrary::api().plist_get_node_type(node);
  if (type != PLIST_ARRAY && type != PLIST_DICT) return true;
  // Even an empty container fails at level zero. With `levels` at 1, an array of numbers passes
  // and an array holding another array does not.
  if (levels == 0) return false;
  if (type == PLIST_ARRAY) {
    const uint32_t size = PlistLibrary::api().plist_array_get_size(node);
    for (uint32_t i = 0; i < size; ++i) {
      if (!nestedWithin(PlistLibrary::api().plist_array_get_item(node, i), levels - 1))
        return false;
    }
    return true;
  }
  bool within = true;
  plist_dict_iter iter = nullptr;
  PlistLibrary::api().plist_dict_new_iter(node, &iter);
  // A value nested too deep ends the loop through its condition rather than a return, so the
  // iterator is still freed below.
  while (within) {
    char* rawKey = nullptr;
    plist_t value = nullptr;
    PlistLibrary::api().plist_dict_next_item(node, iter, &rawKey, &value);
    Text key(rawKey);
    if (value == nullptr) break;
    within = nestedWithin(value, levels - 1);
  }
  std::free(iter);
  return within;
}

Json arrayToJson(plist_t node) {
  Json array = Json::array();
  const uint32_t size = PlistLibrary::api().plist_array_get_size(node);
  for (uint32_t i = 0; i < size; ++i)
    array.push_back(toJson(PlistLibrary::api().plist_array_get_item(node, i)));
  return array;
}

Json dictToJson(plist_t node) {
  Json object = Json::object();
  plist_dict_iter iter = nullptr;
  PlistLibrary::api().plist_dict_new_iter(node, &iter);
  for (;;) {
    char* rawKey = nullptr;
    plist_t value = nullptr;
    PlistLibrary::api().plist_dict_next_item(node, iter, &rawKey, &value);
    // A null value marks the end of the dictionary.
    if (value == nullptr) break;
    Text key(rawKey);
    object[key ? key.get() : ""] = toJson(value);
  }
  std::free(iter);
  return object;
}

// Some types do not survive a round trip: dates become seconds since 1970, data becomes Base64
// text and UIDs become plain numbers, which fromJson writes back as a real, a string and an
// integer.
Json scalarToJson(plist_t node) {
  switch (PlistLibrary::api().plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      PlistLibrary::api().plist_get_bool_val(node, &value);
      return value != 0;
    }
    case PLIST_UINT: {
      // Stored unsigned; integers read back as the signed values they were written from.
      uint64_t value = 0;
      PlistLibrary::api().plist_get_uint_val(node, &value);
      return static_cast<int64_t>(value);
    }
    case PLIST_UID: {
      uint64_t value = 0;
      PlistLibrary::api().plist_get_uid_val(node, &value);
      return value;
    }
    case PLIST_REAL: {
      double value = 0;
      PlistLibrary::api().plist_get_real_val(node, &value);
      return value;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      // Read in place with its length: libplist's copying getter asserts (aborting the process)
      // on a string holding a NUL byte, which a binary list may carry.
      uint64_t length = 0;
      const char* raw = PlistLibrary::api().plist_get_string_ptr(node, &length);
      return raw ? std::string(raw, static_cast<std::size_t>(length)) : std::string();
    }
    case PLIST_DATE: {
      int32_t seconds = 0;
      int32_t micros = 0;
      PlistLibrary::api().plist_get_date_val(node, &seconds, &micros);
      // A date stored as 86,400 seconds and 500,000 microseconds gives 978,307,200 + 86,400 + 0.5
      // = 978,393,600.5.
      return kSecondsFrom1970To2001 + seconds + micros / 1e6;
    }
    case PLIST_DATA: {
      char* raw = nullptr;
      uint64_t length = 0;
      PlistLibrary::api().plist_get_data_val(node, &raw, &length);
      Text bytes(raw);
      // The length counts only when there is a buffer, so a null one is encoded as empty data.
      return Base64::encode(std::string_view(bytes.get(), bytes ? length : 0));
    }
    default:
      return nullptr;
  }
}

// Arrays and dictionaries call back into this for their items, using more stack with each level of
// nesting; parse therefore runs nestedWithin first.
Json toJson(plist_t node) {
  switch (PlistLibrary::api().plist_get_node_type(node)) {
    case PLIST_ARRAY:
      return arrayToJson(node);
    case PLIST_DICT:
      return dictToJson(node);
    default:
      return scalarToJson(node);
  }
}

// Builds a tree that the caller owns; children pass to their container as they are added, so
// freeing the root frees them all. JSON null has no node here: containers skip it, so [1, null, 2]
// is written as [1, 2].
plist_t fromJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return PlistLibrary::api().plist_new_bool(value.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer:
      // A negative integer goes out as its 64-bit pattern: -1 becomes 2^64 - 1, which scalarToJson
      // casts back to -1.
      return PlistLibrary::api().plist_new_uint(static_cast<uint64_t>(value.get<int64_t>()));
    case Json::value_t::number_unsigned:
      return PlistLibrary::api().plist_new_uint(value.get<uint64_t>());
    case Json::value_t::number_float:
      return PlistLibrary::api().plist_new_real(value.get<double>());
    case Json::value_t::string:
      return PlistLibrary::api().plist_new_string(value.get_ref<const std::string&>().c_str());
    case Json::value_t::array: {
      plist_t array = PlistLibrary::api().plist_new_array();
      for (const Json& item : value) {
        if (!item.is_null()) PlistLibrary::api().plist_array_append_item(array, fromJson(item));
      }
      return array;
    }
    case Json::value_t::object: {
      plist_t dict = PlistLibrary::api().plist_new_dict();
      for (const auto& [key, item] : value.items()) {
        if (!item.is_null())
          PlistLibrary::api().plist_dict_set_item(dict, key.c_str(), fromJson(item));
      }
      return dict;
    }
    default:
      return nullptr;
  }
}

}  // namespace

std::optional<nlohmann::ordered_json> PropertyList::parse(std::string_view bytes) {
  // The length is passed to libplist as 32 bits, so longer input is refused before the cast could
  // cut it short.
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  // A shared object costs its bytes once however often it is referred to; a tree many times
  // larger than its file is an expansion attack, not a stored value.
  const std::size_t maxNodes = kBaseNodes + kNodesPerByte * bytes.size();
  if (!PropertyListBounds::within(bytes, JSONReader::maxDepth(), maxNodes)) return std::nullopt;
  if (PlistLibrary::load() == nullptr) return std::nullopt;
  // Starts as null so that a failed parse shows up as an empty root below.
  plist_t raw = nullptr;
  PlistLibrary::api().plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
  Node root(raw);
  // Stored values nest as deep as their writer liked; converting recurses once per level.
  if (!root || !nestedWithin(root.get(), JSONReader::maxDepth())) return std::nullopt;
  return toJson(root.get());
}

std::optional<nlohmann::ordered_json> PropertyList::readFile(const std::string& path) {
  std::optional<std::string> bytes = AtomicFile::read(path);
  if (!bytes) return std::nullopt;
  return parse(*bytes);
}

std::optional<std::string> PropertyList::serialize(const nlohmann::ordered_json& value,
                                                   Format format) {
  if (PlistLibrary::load() == nullptr) return std::nullopt;
  Node root(fromJson(value));
  // A top-level null has no node, so it cannot be serialized.
  if (!root) return std::nullopt;
  char* raw = nullptr;
  uint32_t length = 0;
  if (format == Format::xml) {
    PlistLibrary::api().plist_to_xml(root.get(), &raw, &length);
  } else {
    PlistLibrary::api().plist_to_bin(root.get(), &raw, &length);
  }
  // Owned at once, so the buffer is freed on both returns.
  Text text(raw);
  if (!text) return std::nullopt;
  // Built with the explicit length, because a binary list may contain zero bytes.
  return std::string(text.get(), length);
}

bool PropertyList::writeFile(const std::string& path, const nlohmann::ordered_json& value,
                             Format format, unsigned mode) {
  std::optional<std::string> bytes = serialize(value, format);
  // A failed serialization stops here, before the file at `path` is touched.
  return bytes && AtomicFile::write(path, *bytes, mode);
}
