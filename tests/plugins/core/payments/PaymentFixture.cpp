/*
 * Builds the simulated device and application for the payment tests and gives them shortcuts for
 * listing channels and opening URLs. An opened URL travels from UIApplication through the test
 * delegate to the host, which passes it to the plugins.
 */
#include "tests/plugins/core/payments/PaymentFixture.h"

#include "host/MVRCore.h"
#include "platform/foundation/NSArray.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSString.h"

namespace {
// Forwards open URLs to the engine, as the application delegate does.
class PaymentTestAppDelegate : public NSObject {
  OBJC_CLASS(PaymentTestAppDelegate, NSObject);

  bool application_openURL_options(const Ref<UIApplication>&, const Ref<NSObject>& url,
                                   const Ref<NSObject>& options) {
    return MVRCore::handleSysEvent_withObject_class(5, NSArray::arrayWithObjects({url, options}));
  }
};
}  // namespace

OBJC_IMPLEMENT(PaymentTestAppDelegate) {
  builder.method<&PaymentTestAppDelegate::application_openURL_options>(
      "application:openURL:options:");
}

void PaymentFixture::start(const Json& info, Json apps, Json features, Json settings) {
  // The old application goes first, while the shared SDK and host state it uses still exists.
  app_.reset();
  reset();
  UIDeviceSettings::current().applyJSON(Json{{"apps", std::move(apps)}});
  UIApplication::sharedApplication()->setDelegate(objc_new<PaymentTestAppDelegate>());
  app_ = std::make_unique<TestApp>(std::move(features), std::move(settings));
  if (!info.is_null()) {
    // The package path is known only once the application exists, so the plist is written after
    // it; a null `info` writes none.
    const std::string path = app_->context()->appInfo()->wwwPath() + "/Info.plist";
    ASSERT_TRUE(PropertyList::writeFile(path, info, PropertyList::Format::xml));
  }
}

PaymentFixture::Json PaymentFixture::channels(const std::string& frame) {
  app_->call("Payment.getChannels", {"list"}, frame);
  const Json results = app_->results("list", frame);
  // Repeated listings share one callback id, so the last answer is the current one.
  return results.empty() ? Json() : results.back()["message"];
}

void PaymentFixture::openURL(const std::string& url) {
  UIApplication::sharedApplication()->simulateOpenURL(NSString::make(url), nullptr);
}
