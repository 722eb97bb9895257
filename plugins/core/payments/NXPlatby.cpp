/*
 * Holds the defaults shared by the payment channels: operations that do nothing, and the
 * description that pages receive. A channel calls this `init` from its own and then sets its type
 * and display name.
 */
#include "plugins/core/payments/NXPlatby.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXPlatby) {
  builder.method<&NXPlatby::serviceReady>("serviceReady")
      .method<&NXPlatby::type>("type")
      .method<&NXPlatby::request>("request:")
      .method<&NXPlatby::requestOrder>("requestOrder:")
      .method<&NXPlatby::installService>("installService")
      .method<&NXPlatby::restoreComplateRequest>("restoreComplateRequest:")
      .method<&NXPlatby::addRequestListener>("addRequestListener:")
      .method<&NXPlatby::removeRequestListener>("removeRequestListener:")
      .method<&NXPlatby::appStoreReceipt>("appStoreReceipt")
      .method<&NXPlatby::finishTransactionRequest>("finishTransactionRequest:");
}

// Channels start out ready; one that depends on an installed application has to correct the flag
// after this call, as `NXWXPay` does.
Ref<NSObject> NXPlatby::init() {
  NXPlugin::init();
  serviceReady_ = true;
  return self();
}

void NXPlatby::request(Ref<NXMethod>) {}
void NXPlatby::requestOrder(Ref<NXMethod>) {}
void NXPlatby::installService() {}
void NXPlatby::restoreComplateRequest(Ref<NXMethod>) {}
void NXPlatby::addRequestListener(Ref<NXMethod>) {}
void NXPlatby::removeRequestListener(Ref<NXMethod>) {}
std::string NXPlatby::appStoreReceipt() {
  return "";
}
void NXPlatby::finishTransactionRequest(Ref<NXMethod>) {}

// Virtual, so that a channel can refresh its readiness before the values are read.
NXPlatby::Json NXPlatby::JSDict() {
  return Json{{"description", description_}, {"id", type_}, {"serviceReady", serviceReady_}};
}
