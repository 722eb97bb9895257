#include "host/MVRCoreSettings.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRCoreSettings) {
  builder.method<&MVRCoreSettings::statusBarStyle>("statusBarStyle")
      .method<&MVRCoreSettings::fullScreen>("fullScreen")
      .method<&MVRCoreSettings::syncDebug>("syncDebug")
      .method<&MVRCoreSettings::supportedInterfaceOrientations>("supportedInterfaceOrientations")
      .method<&MVRCoreSettings::supportsOrientation>("supportsOrientation:");
}

Ref<MVRCoreSettings> MVRCoreSettings::make(Json settings) {
  auto object = objc_new<MVRCoreSettings>();
  if (settings.is_object()) object->settings_ = std::move(settings);
  return object;
}

namespace {
template <class T>
T read(const nlohmann::ordered_json& settings, const char* key, T fallback) {
  auto found = settings.find(key);
  if (found == settings.end()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    return found->is_boolean() ? found->get<bool>() : fallback;
  } else {
    return found->is_number() ? found->get<T>() : fallback;
  }
}
}  // namespace

long MVRCoreSettings::statusBarStyle() const {
  return read<long>(settings_, "statusBarStyle", 0);
}
bool MVRCoreSettings::fullScreen() const {
  return read(settings_, "fullScreen", false);
}
bool MVRCoreSettings::syncDebug() const {
  return read(settings_, "syncDebug", false);
}
bool MVRCoreSettings::lockScreen() const {
  return read(settings_, "lockScreen", false);
}

unsigned long MVRCoreSettings::supportedInterfaceOrientations() const {
  unsigned long mask = 0;
  const Json& list = item("orientations");
  if (list.is_array()) {
    for (const auto& each : list) {
      if (each.is_number_integer() && each.get<long>() >= 1 && each.get<long>() <= 4) {
        mask |= 1UL << each.get<long>();
      }
    }
  }
  return mask == 0 ? 1UL << 1 : mask;
}

bool MVRCoreSettings::supportsOrientation(long orientation) const {
  return orientation >= 1 && orientation <= 4 &&
         (supportedInterfaceOrientations() & (1UL << orientation)) != 0;
}

const MVRCoreSettings::Json& MVRCoreSettings::item(const std::string& key) const {
  static const Json absent;
  auto found = settings_.find(key);
  return found == settings_.end() ? absent : *found;
}
