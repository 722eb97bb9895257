/*
 * Builds the message for a missing module by filling a localised template, then hands it to the
 * main queue for a toast. The help address comes from the settings, with a built-in default.
 */
#include "host/H5QUIUserTip.h"

#include "host/H5QUIToast.h"
#include "host/MVRCore.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVLocalizable.h"
#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5QUIUserTip) {}

namespace {
constexpr long kToastCentre = 0;
}  // namespace

std::string H5QUIUserTip::featureHelpURL() {
  // Settings may not exist yet, and the tip still needs an address.
  const Ref<MVRCoreSettings> settings = MVRCore::Instance()->settings();
  if (settings == nullptr) return kDefaultHelpURL;
  return NXPluginParamHelper::getStringValue_defalut(settings->item("featureHelpURL"),
                                                     kDefaultHelpURL);
}

void H5QUIUserTip::showFeatureNotFound(const std::string& feature) {
  std::string text = ZVLocalizable::devLocalizedStringForKey(
      "%@ module is not added when packaging, please refer to %@");
  // Each pass fills the first slot left, so the order matters: the module name, then the address.
  // A translation with fewer slots simply leaves values out.
  for (const std::string& value : {feature, featureHelpURL()}) {
    const std::size_t slot = text.find("%@");
    if (slot != std::string::npos) text.replace(slot, 2, value);
  }
  dispatch_async(dispatch_get_main_queue(),
                 [text] { H5QUIToast::show_withVerticalAlignment(text, kToastCentre); });
}
