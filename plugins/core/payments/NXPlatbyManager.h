#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/NXPlugin.h"
#include "plugins/core/payments/NXPlatby.h"

// The payment channel registry (feature "Payment"). Its channels are the classes the feature
// entry's "extends" names ({KEY: CLASS}, keys unused), made on the first `getChannels:` of this
// object; until then every other action finds no channel. The first argument of every action
// but `getChannels:` is the channel id, matched against each channel's type without regard to
// case (an id that is not text matches nothing). Main thread only.
//   getChannels: [callback id]: answers once, status 1, with every channel's JSDict.
//   request: [channel id, order, callback id]: -3 without the channel; else the channel
//     answers the callback (once, or never for an order of the wrong shape).
//   requestOrder:, addRequestListener: [channel id, callback id]: -3 without the channel.
//   removeRequestListener:, restoreComplateRequest:, finishTransactionRequest:,
//   installService: [channel id]: passed on when found; no answer.
//   appStoreReceipt: (synchronous) [channel id]: the channel's receipt text, or null.
class NXPlatbyManager : public NXPlugin {
  OBJC_CLASS(NXPlatbyManager, NXPlugin);

  static constexpr const char* kFeature = "Payment";

  void getChannels(Ref<NXMethod> method);
  void request(Ref<NXMethod> method);
  void requestOrder(Ref<NXMethod> method);
  void addRequestListener(Ref<NXMethod> method);
  void removeRequestListener(Ref<NXMethod> method);
  void restoreComplateRequest(Ref<NXMethod> method);
  void finishTransactionRequest(Ref<NXMethod> method);
  void installService(Ref<NXMethod> method);
  std::string appStoreReceipt(Ref<NXMethod> method);

  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) override;

 private:
  void loadServices();
  // The listed channel of the call's first argument; null when there is none.
  Ref<NXPlatby> channelFor(const Ref<NXMethod>& method) const;
  // The channel, given this module's frame; null after answering -3 to the callback at
  // `callbackIndex`.
  Ref<NXPlatby> channelOrRefuse(const Ref<NXMethod>& method, std::size_t callbackIndex);

  std::optional<std::vector<Ref<NXPlatby>>> payServices_;
};
