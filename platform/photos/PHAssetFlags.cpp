/*
 * Reads the user's marks from JSON into a map keyed by asset path, then stamps them onto index
 * records. Input that is unreadable, too large or of the wrong shape gives an empty set, which
 * clears the marks of the records it is applied to.
 */
#include "platform/photos/PHAssetFlags.h"

#include <fstream>
#include <iterator>

#include "platform/foundation/JSONReader.h"

namespace {
using Json = nlohmann::ordered_json;

// The marks file is small by nature; a larger one is not read at all.
constexpr std::streamsize kMaxFileBytes = 8 << 20;

bool boolAt(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}
}  // namespace

PHAssetFlags PHAssetFlags::readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // One byte more than the limit, so that a gcount above kMaxFileBytes proves the file too large
  // without asking for its size.
  std::string text(static_cast<std::size_t>(kMaxFileBytes) + 1, '\0');
  in.read(text.data(), kMaxFileBytes + 1);
  if (in.gcount() > kMaxFileBytes) return {};
  text.resize(static_cast<std::size_t>(in.gcount()));
  return fromJSON(text);
}

PHAssetFlags PHAssetFlags::fromJSON(const std::string& text) {
  PHAssetFlags flags;
  const Json root = JSONReader::parse(text);
  if (!root.is_object()) return flags;
  auto assets = root.find("assets");
  if (assets == root.end() || !assets->is_object()) return flags;
  for (const auto& [path, value] : assets->items()) {
    if (!value.is_object()) continue;
    Marks marks;
    marks.favorite = boolAt(value, "favorite");
    marks.hidden = boolAt(value, "hidden");
    marks.deleted = boolAt(value, "deleted");
    auto cloud = value.find("cloud");
    if (cloud != value.end() && cloud->is_object()) {
      auto ms = cloud->find("ms");
      const bool validMs = ms != cloud->end() && ms->is_number() && ms->get<double>() >= 0 &&
                           ms->get<double>() <= 3'600'000;
      // A bad or absent "ms" gives 0, not an empty optional: {"ms": -5} still marks the asset as
      // kept in the cloud, with a download that takes no time. Only a missing "cloud" object
      // leaves cloudMs unset.
      marks.cloudMs = validMs ? static_cast<long>(ms->get<double>()) : 0;
      marks.cloudFail = boolAt(*cloud, "fail");
    }
    flags.marks_[path] = marks;
  }
  return flags;
}

void PHAssetFlags::apply(PHAssetRecord& record) const {
  auto found = marks_.find(record.path);
  // Default marks overwrite the record's old ones, so a path taken out of the file loses its
  // marks.
  const Marks marks = found != marks_.end() ? found->second : Marks{};
  record.favorite = marks.favorite;
  record.hidden = marks.hidden;
  record.deleted = marks.deleted;
  record.cloudMs = marks.cloudMs;
  record.cloudFail = marks.cloudFail;
}
