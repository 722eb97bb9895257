/*
 * Describes the recorder protocol at run time, built once and then returned as the same pointer.
 */
#include "host/ZVOrvoRecordProtocol.h"

#include "platform/objc/Protocol.h"

Protocol* ZVOrvoRecordProtocol() {
  // A selector's colons must match the object arguments in its type string:
  // "createWithUrl:settings:error:" has three, hence "v@:@@@", while "start" has none and is
  // "B@:".
  static Protocol* const protocol = ProtocolBuilder("ZVOrvoRecordProtocol")
                                        .required("getAuthorizationStatus", "@@:")
                                        .required("createWithUrl:settings:error:", "v@:@@@")
                                        .required("requestPermission:", "v@:@")
                                        .required("prepareToStart", "B@:")
                                        .required("start", "B@:")
                                        .required("pause", "v@:")
                                        .required("stop", "v@:")
                                        .required("isRecording", "B@:")
                                        .build();
  return protocol;
}

namespace {
// Kept for its initialiser, which builds the protocol at load and not at the first call.
[[maybe_unused]] Protocol* const kRecordProtocolAtLoad = ZVOrvoRecordProtocol();
}  // namespace
