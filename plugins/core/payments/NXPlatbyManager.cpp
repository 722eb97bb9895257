/*
 * Creates the payment channels named by the host's configuration and routes page calls to them by
 * channel id. `getChannels` has to come first, since it fills the list that `channelFor` searches.
 * Actions with a callback go through `channelOrRefuse`, which answers when the channel is unknown;
 * the others look the channel up and stay silent. The channels share this module's frame, which is
 * handed on at load time and again before calls that may answer, and is taken back when the frame
 * closes.
 */
#include "plugins/core/payments/NXPlatbyManager.h"

#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXPlatbyManager) {
  builder.action<&NXPlatbyManager::getChannels>("getChannels:")
      .action<&NXPlatbyManager::request>("request:")
      .action<&NXPlatbyManager::requestOrder>("requestOrder:")
      .action<&NXPlatbyManager::addRequestListener>("addRequestListener:")
      .action<&NXPlatbyManager::removeRequestListener>("removeRequestListener:")
      .action<&NXPlatbyManager::restoreComplateRequest>("restoreComplateRequest:")
      .action<&NXPlatbyManager::finishTransactionRequest>("finishTransactionRequest:")
      .action<&NXPlatbyManager::installService>("installService:")
      .action<&NXPlatbyManager::appStoreReceipt>("appStoreReceipt:");
}

namespace {
constexpr std::size_t kExpectedChannels = 3;

std::string textAt(const Ref<NXMethod>& method, std::size_t index) {
  return NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(index));
}
}  // namespace

void NXPlatbyManager::loadServices() {
  // The list is made before the context is checked. Without a context it therefore exists but
  // stays empty, and later `getChannels` calls do not load again.
  payServices_.emplace();
  payServices_->reserve(kExpectedChannels);
  Ref<MVRAppContext> context = appContext();
  if (context == nullptr) return;
  const Json extends = context->getPuginExtend(kFeature);
  for (const Json& value : extends) {
    if (!value.is_string()) continue;
    Class cls = NSClassFromString(value.get<std::string>());
    // The cast gives null for an instance that is not a payment channel, so a wrong class name in
    // the configuration costs that one entry and the rest still load.
    auto channel = std::dynamic_pointer_cast<NXPlatby>(class_createInstance(cls));
    if (channel == nullptr) continue;
    // `init` has to precede the setters below: the channel sets its display name there, and
    // `setContent` copies that name.
    channel->init();
    channel->setJSFrameContext(JSFrameContext());
    channel->setAppContext(context);
    channel->setName(name());
    channel->setErrorURL(errorURL());
    channel->setContent(channel->description());
    payServices_->push_back(std::move(channel));
  }
}

// Searches in configuration order, so the first of two channels with the same type wins. The id
// "WXPay" finds the channel "wxpay"; before the list is loaded, nothing is found.
Ref<NXPlatby> NXPlatbyManager::channelFor(const Ref<NXMethod>& method) const {
  const Json& id = method->getArgumentAtIndex(0);
  if (!payServices_ || !id.is_string()) return nullptr;
  for (const Ref<NXPlatby>& channel : *payServices_) {
    if (ASCIIText::equalsIgnoringCase(channel->type(), id.get_ref<const std::string&>())) {
      return channel;
    }
  }
  return nullptr;
}

Ref<NXPlatby> NXPlatbyManager::channelOrRefuse(const Ref<NXMethod>& method,
                                               std::size_t callbackIndex) {
  Ref<NXPlatby> channel = channelFor(method);
  if (channel == nullptr) {
    toErrorCallback_withCode(textAt(method, callbackIndex), -3);
    return nullptr;
  }
  // Set again on each call because `onAppFrameWillClose` clears the channels' frame, and a channel
  // needs the current one to answer the page.
  channel->setJSFrameContext(JSFrameContext());
  return channel;
}

void NXPlatbyManager::getChannels(Ref<NXMethod> method) {
  // Loads once; later calls reuse the same channel objects, and with them callbacks still waiting
  // for an answer.
  if (!payServices_) loadServices();
  Json channels = Json::array();
  for (const Ref<NXPlatby>& channel : *payServices_) {
    channel->setJSFrameContext(JSFrameContext());
    channels.push_back(channel->JSDict());
  }
  sendResult(textAt(method, 0), MVRPluginResult::resultWithStatus_messageAsArray(
                                    MVRCommandStatus::OK, std::move(channels)));
}

void NXPlatbyManager::request(Ref<NXMethod> method) {
  // The callback id is at index 2 here because the order takes index 1; the listener and
  // order-list calls carry it at index 1.
  Ref<NXPlatby> channel = channelOrRefuse(method, 2);
  if (channel == nullptr) return;
  // Set only once a channel is found, and before the payment starts, so a refused call does not
  // touch the host's flag.
  MVRCore::Instance()->setIsOauth_Pay_Share(true);
  channel->request(method);
}

void NXPlatbyManager::requestOrder(Ref<NXMethod> method) {
  if (Ref<NXPlatby> channel = channelOrRefuse(method, 1)) channel->requestOrder(method);
}

void NXPlatbyManager::addRequestListener(Ref<NXMethod> method) {
  if (Ref<NXPlatby> channel = channelOrRefuse(method, 1)) channel->addRequestListener(method);
}

void NXPlatbyManager::removeRequestListener(Ref<NXMethod> method) {
  // Uses `channelFor` because this call has no callback id to which a refusal could be sent.
  Ref<NXPlatby> channel = channelFor(method);
  if (channel == nullptr) return;
  channel->setJSFrameContext(JSFrameContext());
  channel->removeRequestListener(method);
}

void NXPlatbyManager::restoreComplateRequest(Ref<NXMethod> method) {
  if (Ref<NXPlatby> channel = channelFor(method)) channel->restoreComplateRequest(method);
}

void NXPlatbyManager::finishTransactionRequest(Ref<NXMethod> method) {
  if (Ref<NXPlatby> channel = channelFor(method)) channel->finishTransactionRequest(method);
}

void NXPlatbyManager::installService(Ref<NXMethod> method) {
  if (Ref<NXPlatby> channel = channelFor(method)) channel->installService();
}

std::string NXPlatbyManager::appStoreReceipt(Ref<NXMethod> method) {
  Ref<NXPlatby> channel = channelFor(method);
  // A missing channel and a channel without a receipt both give an empty text, and so the same
  // null result.
  const std::string receipt = channel != nullptr ? channel->appStoreReceipt() : "";
  return receipt.empty() ? resultWithNull() : resultWithString(receipt);
}

void NXPlatbyManager::onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) {
  // Compared by identity: the closing of another frame must not cut this module off from its own
  // page.
  if (frame == nullptr || frame != JSFrameContext()) return;
  if (payServices_) {
    // The channels hold the frame on their own, so clearing it in this object alone would leave
    // them pointing at the closed page.
    for (const Ref<NXPlatby>& channel : *payServices_) channel->setJSFrameContext(nullptr);
  }
  setJSFrameContext(nullptr);
}
