/*
 * Registers the delegate's runtime protocol during static initialisation, with its four selectors
 * all required, so that classes can declare conformance by name.
 */
#include "host/net/KJNetConnectionDelegate.h"

#include "platform/objc/Protocol.h"

namespace {

[[maybe_unused]] const Protocol* const kRegistered =
    ProtocolBuilder("KJNetConnectionDelegate")
        .required("netConnection:didReceiveResponse:", "v@:@@")
        .required("netConnection:didReceiveData:", "v@:@@")
        .required("netConnectionFinished:", "v@:@")
        .required("netConnection:didFailWithError:", "v@:@@")
        .build();

}  // namespace
