#pragma once

#include <string>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSHTTPURLResponse.h"

class KJNetConnection;

// What a connection tells its delegate, always on the main thread, in this order: one
// response, any number of data chunks, then exactly one of finished or failed (a failure may
// also come first, with no response). Nothing follows `cancel`. The runtime protocol of the
// same name lists the selectors, for classes that declare conformance.
class KJNetConnectionDelegate {
 public:
  virtual ~KJNetConnectionDelegate() = default;

  virtual void netConnection_didReceiveResponse(const Ref<KJNetConnection>& connection,
                                                const Ref<NSHTTPURLResponse>& response) = 0;
  // The bytes that arrived since the previous chunk.
  virtual void netConnection_didReceiveData(const Ref<KJNetConnection>& connection,
                                            const std::string& data) = 0;
  virtual void netConnectionFinished(const Ref<KJNetConnection>& connection) = 0;
  virtual void netConnection_didFailWithError(const Ref<KJNetConnection>& connection,
                                              const Ref<NSError>& error) = 0;
};
