/*
 * Loads pictures from files through a least-recently-used cache, and from Base64 text without one.
 * The map finds a picture by its path and the list orders the paths by use; each map entry holds
 * its path's place in the list, so both must change together.
 */
#include "plugins/location/pagemap/NXMapImageStore.h"

#include "platform/foundation/Base64.h"

NXMapImageStore& NXMapImageStore::shared() {
  static NXMapImageStore store;
  return store;
}

Ref<UIImage> NXMapImageStore::imageAtPath(const std::string& path) {
  if (path.empty()) return nullptr;
  NXMapImageStore& store = shared();
  auto found = store.images_.find(path);
  if (found != store.images_.end()) {
    // Splicing moves the node itself, so the iterator kept in the entry stays valid.
    store.ages_.splice(store.ages_.begin(), store.ages_, found->second.age);
    return found->second.image;
  }
  auto image = UIImage::imageWithContentsOfFile(path);
  if (image == nullptr || image->pixels() == nullptr) return nullptr;
  if (store.images_.size() >= kCapacity) {
    // The map entry goes first, because its key is read from the list node dropped next.
    store.images_.erase(store.ages_.back());
    store.ages_.pop_back();
  }
  store.ages_.push_front(path);
  store.images_[path] = {image, store.ages_.begin()};
  return image;
}

Ref<UIImage> NXMapImageStore::imageWithDataURL(const std::string& text) {
  std::string_view body = text;
  if (body.starts_with("data:")) {
    auto comma = body.find(";base64,");
    if (comma != std::string_view::npos) body.remove_prefix(comma + 8);
  }
  auto bytes = Base64::decode(body);
  if (!bytes || bytes->empty()) return nullptr;
  auto image = UIImage::imageWithData(ImageBytes(bytes->begin(), bytes->end()));
  return image != nullptr && image->pixels() != nullptr ? image : nullptr;
}

void NXMapImageStore::resetForTesting() {
  shared().images_.clear();
  shared().ages_.clear();
}
