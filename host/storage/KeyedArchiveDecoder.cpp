/*
 * Turns a keyed archive held in memory into one JSON value by following numbered references from
 * its root. decode() checks the outer shape of the property list, then starts a walk in which
 * object() and dictionary() call each other. The walk borrows its nodes from the parsed archive,
 * which must outlive it. A nullopt from a nested call travels up and fails the decode, whereas a
 * JSON null is an ordinary result.
 */
#include "host/storage/KeyedArchiveDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/storage/PlistNode.h"
#include "platform/foundation/PlistLibrary.h"

namespace {

using Json = nlohmann::ordered_json;

bool isUid(plist_t node) {
  return node != nullptr && PlistLibrary::api().plist_get_node_type(node) == PLIST_UID;
}

// The root is stored under "root"; an archive written with another top key has one entry.
plist_t rootReference(plist_t top) {
  if (PlistLibrary::api().plist_dict_get_item(top, "root") != nullptr)
    return PlistLibrary::api().plist_dict_get_item(top, "root");
  // With several entries there is no telling which is the root, and the null returned here makes
  // object() refuse the archive.
  if (PlistLibrary::api().plist_dict_get_size(top) != 1) return nullptr;
  plist_dict_iter iter = nullptr;
  PlistLibrary::api().plist_dict_new_iter(top, &iter);
  char* key = nullptr;
  plist_t value = nullptr;
  PlistLibrary::api().plist_dict_next_item(top, iter, &key, &value);
  // libplist hands out the key as a heap copy and allocates the iterator, so both are freed here;
  // the value still belongs to the dictionary.
  std::free(key);
  std::free(iter);
  return value;
}

}  // namespace

std::optional<nlohmann::ordered_json> KeyedArchiveDecoder::decode(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > kMaxBytes) return std::nullopt;
  PlistNode::Owned archive = PlistNode::parse(bytes);
  plist_t raw = archive.get();
  if (!archive || PlistLibrary::api().plist_get_node_type(raw) != PLIST_DICT) return std::nullopt;
  if (PlistNode::text(PlistLibrary::api().plist_dict_get_item(raw, "$archiver")) !=
      "NSKeyedArchiver")
    return std::nullopt;
  plist_t objects = PlistLibrary::api().plist_dict_get_item(raw, "$objects");
  plist_t top = PlistLibrary::api().plist_dict_get_item(raw, "$top");
  if (objects == nullptr || top == nullptr ||
      PlistLibrary::api().plist_get_node_type(objects) != PLIST_ARRAY ||
      PlistLibrary::api().plist_get_node_type(top) != PLIST_DICT) {
    return std::nullopt;
  }
  KeyedArchiveDecoder walk(objects, bytes.size());
  return walk.object(rootReference(top), 0);
}

std::optional<Json> KeyedArchiveDecoder::object(plist_t reference, int depth) {
  // The root is at depth 0, so a dictionary at depth 32 is still read, but an entry inside it
  // would be at depth 33 and fails the decode. An archive of 500 bytes allows 500 visits; the
  // 501st fails.
  if (!isUid(reference) || depth > kMaxDepth || ++visits_ > maxVisits_) {
    return std::nullopt;
  }
  uint64_t index = 0;
  PlistLibrary::api().plist_get_uid_val(reference, &index);
  // Compared as 64 bits before the narrowing below, so a huge index cannot wrap round to a valid
  // entry.
  if (index >= PlistLibrary::api().plist_array_get_size(objects_)) return std::nullopt;
  // Entry 0 is the archive's "$null".
  if (index == 0) return Json();
  plist_t node = PlistLibrary::api().plist_array_get_item(objects_, static_cast<uint32_t>(index));
  if (std::optional<std::string> text = PlistNode::text(node)) return Json(std::move(*text));
  if (PlistLibrary::api().plist_get_node_type(node) != PLIST_DICT) return Json();
  const std::string name = className(node);
  if (name == "NSDictionary" || name == "NSMutableDictionary") return dictionary(node, depth);
  if (name == "NSString" || name == "NSMutableString") {
    std::optional<std::string> text =
        PlistNode::text(PlistLibrary::api().plist_dict_get_item(node, "NS.string"));
    return text ? Json(std::move(*text)) : std::optional<Json>();
  }
  return Json();
}

// Follows "$class" to the table entry that describes the class. A broken link gives an empty name,
// which matches no known class, so object() reads the node as null rather than failing.
std::string KeyedArchiveDecoder::className(plist_t node) const {
  plist_t reference = PlistLibrary::api().plist_dict_get_item(node, "$class");
  if (!isUid(reference)) return {};
  uint64_t index = 0;
  PlistLibrary::api().plist_get_uid_val(reference, &index);
  if (index >= PlistLibrary::api().plist_array_get_size(objects_)) return {};
  plist_t description =
      PlistLibrary::api().plist_array_get_item(objects_, static_cast<uint32_t>(index));
  if (PlistLibrary::api().plist_get_node_type(description) != PLIST_DICT) return {};
  return PlistNode::text(PlistLibrary::api().plist_dict_get_item(description, "$classname"))
      .value_or(std::string());
}

std::optional<Json> KeyedArchiveDecoder::dictionary(plist_t node, int depth) {
  plist_t keys = PlistLibrary::api().plist_dict_get_item(node, "NS.keys");
  plist_t values = PlistLibrary::api().plist_dict_get_item(node, "NS.objects");
  if (keys == nullptr || values == nullptr ||
      PlistLibrary::api().plist_get_node_type(keys) != PLIST_ARRAY ||
      PlistLibrary::api().plist_get_node_type(values) != PLIST_ARRAY ||
      PlistLibrary::api().plist_array_get_size(keys) !=
          PlistLibrary::api().plist_array_get_size(values)) {
    return std::nullopt;
  }
  Json result = Json::object();
  for (uint32_t i = 0; i < PlistLibrary::api().plist_array_get_size(keys); ++i) {
    std::optional<Json> key = object(PlistLibrary::api().plist_array_get_item(keys, i), depth + 1);
    std::optional<Json> value =
        object(PlistLibrary::api().plist_array_get_item(values, i), depth + 1);
    if (!key || !value) return std::nullopt;
    // The value was decoded even if its key is now dropped, so a fault in it still counts. A
    // repeated key keeps its first place and takes the last value.
    if (key->is_string()) result[key->get<std::string>()] = std::move(*value);
  }
  return result;
}
