/*
 * Answers questions about the engine's settings by looking each one up in the manifest object when
 * asked, with a default for a key that is absent. The orientation questions all rest on
 * configuredOrientations(), which turns the manifest's list into a bit mask.
 * supportedInterfaceOrientations() narrows that mask by the temporary one and
 * supportsOrientation() tests the result, while configSupportOrientation() asks the manifest's
 * mask directly.
 */
#include "host/MVRCoreSettings.h"

#include "host/MVRCore.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/JSONReader.h"
#include "platform/objc/ClassBuilder.h"

namespace {
constexpr unsigned long kAllOrientations = 0b11110;  // bits 1 to 4
}  // namespace

OBJC_IMPLEMENT(MVRCoreSettings) {
  builder.method<&MVRCoreSettings::statusBarStyle>("statusBarStyle")
      .method<&MVRCoreSettings::fullScreen>("fullScreen")
      .method<&MVRCoreSettings::syncDebug>("syncDebug")
      .method<&MVRCoreSettings::supportedInterfaceOrientations>("supportedInterfaceOrientations")
      .method<&MVRCoreSettings::supportsOrientation>("supportsOrientation:")
      .method<&MVRCoreSettings::setTempOrientation>("setTempOrientation:")
      .method<&MVRCoreSettings::configSupportOrientation>("configSupportOrientation:");
}

Ref<MVRCoreSettings> MVRCoreSettings::make(Json settings) {
  auto object = objc_new<MVRCoreSettings>();
  // Settings of another type are dropped and the object keeps its empty default, so lookups then
  // find no key.
  if (settings.is_object()) object->settings_ = std::move(settings);
  return object;
}

long MVRCoreSettings::statusBarStyle() const {
  return NXPluginParamHelper::getIntValue_defalut(item("statusBarStyle"), 0);
}
bool MVRCoreSettings::fullScreen() const {
  return NXPluginParamHelper::getBoolValueInDict_forKey_defalut(settings_, "fullScreen", false);
}
bool MVRCoreSettings::syncDebug() const {
  return NXPluginParamHelper::getBoolValueInDict_forKey_defalut(settings_, "syncDebug", false);
}
std::size_t MVRCoreSettings::jsonMaxDepth() const {
  const long depth = NXPluginParamHelper::getIntValue_defalut(item("jsonMaxDepth"), 0);
  // Zero and negative depths mean the default. The test must come before the cast, which would
  // turn -1 into an enormous depth.
  return depth > 0 ? static_cast<std::size_t>(depth) : JSONReader::kDefaultMaxDepth;
}
bool MVRCoreSettings::lockScreen() const {
  return NXPluginParamHelper::getBoolValueInDict_forKey_defalut(settings_, "lockScreen", false);
}

unsigned long MVRCoreSettings::supportedInterfaceOrientations() const {
  // A temporary mask narrows the configured orientations; where it leaves none, the player
  // turns itself instead (configSupportOrientation: answers NO).
  const unsigned long configured = configuredOrientations();
  // With orientations 1 and 3 configured (binary 01010), a temporary mask of 01000 leaves only 3.
  // A mask of 10000, or the cleared mask 0, leaves nothing, so both configured ones stand.
  const unsigned long narrowed = configured & tempOrientation_;
  return narrowed != 0 ? narrowed : configured;
}

void MVRCoreSettings::setTempOrientation(unsigned long mask) {
  MVRCore::recordHostCall("setTempOrientation: " + std::to_string(mask));
  // Bits outside 1 to 4 are dropped, so a mask of 33 (bits 0 and 5) is stored as 0, the same as
  // clearing it.
  tempOrientation_ = mask & kAllOrientations;
}

bool MVRCoreSettings::configSupportOrientation(long orientation) const {
  MVRCore::recordHostCall("configSupportOrientation: " + std::to_string(orientation));
  // The range is tested first because shifting by a negative or too large number is undefined.
  return orientation >= 1 && orientation <= 4 &&
         (configuredOrientations() & (1UL << orientation)) != 0;
}

unsigned long MVRCoreSettings::configuredOrientations() const {
  unsigned long mask = 0;
  const Json& list = item("orientations");
  if (list.is_array()) {
    for (const auto& each : list) {
      // The type is tested before get<long>(), which throws on a string. Entries that are no
      // integer or out of range are skipped, and a duplicate sets the same bit again.
      if (each.is_number_integer() && each.get<long>() >= 1 && each.get<long>() <= 4) {
        mask |= 1UL << each.get<long>();
      }
    }
  }
  // A list without a usable entry means portrait, so the mask is never zero.
  return mask == 0 ? 1UL << 1 : mask;
}

bool MVRCoreSettings::supportsOrientation(long orientation) const {
  return orientation >= 1 && orientation <= 4 &&
         (supportedInterfaceOrientations() & (1UL << orientation)) != 0;
}

const MVRCoreSettings::Json& MVRCoreSettings::item(const std::string& key) const {
  // The result is a reference, so the null for a missing key has to outlive the call.
  static const Json absent;
  auto found = settings_.find(key);
  return found == settings_.end() ? absent : *found;
}
