/*
 * Describes two protocols at run time, each built once in a function-local static and returned as
 * the same pointer afterwards.
 */
#include "host/ZVOrvoAdWmSDKProtocol.h"

#include "platform/objc/Protocol.h"

Protocol* ZVOrvoAdWmSDKProtocol() {
  // In the type strings the first letter is the result, "@:" the receiver and selector, and each
  // further "@" an object argument.
  static Protocol* const protocol =
      ProtocolBuilder("ZVOrvoAdWmSDKProtocol")
          .required("registerApp:universalLink:andDelegate:", "B@:@@@")
          .required("handleOpenUrl:", "B@:@")
          .required("handleOpenUniversalLink:", "B@:@")
          .required("isWXAppInstalled", "B@:")
          .required("launchMiniProgram:withPath:withType:withCompletion:", "v@:@@@@")
          .build();
  return protocol;
}

Protocol* ZVOrvoAdWxApiProtocol() {
  static Protocol* const protocol =
      ProtocolBuilder("ZVOrvoAdWxApiProtocol").optional("wxApiOnResp:", "v@:@").build();
  return protocol;
}

namespace {
// These constants exist for their initialisers, which build both protocols at load, before any
// caller asks.
[[maybe_unused]] Protocol* const kSDKProtocolAtLoad = ZVOrvoAdWmSDKProtocol();
[[maybe_unused]] Protocol* const kDelegateProtocolAtLoad = ZVOrvoAdWxApiProtocol();
}  // namespace
