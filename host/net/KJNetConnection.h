#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "host/net/KJNetConnectionDelegate.h"
#include "host/net/KJNetRequest.h"
#include "platform/objc/NSObject.h"

// One HTTP exchange at a time over libcurl. Transfers of every connection run on one network
// thread; the delegate hears of them on the main run loop (see KJNetConnectionDelegate).
// Cookies come from and go to the shared cookie store, at every redirect step; redirects are
// followed to http and https addresses only, and credentials and Authorization headers stay
// with the origin they were given for. Use from the main thread only.
//
// While a transfer runs it counts as background work of the main run loop, so a loop run
// until idle waits for it.
class KJNetConnection : public NSObject {
  OBJC_CLASS(KJNetConnection, NSObject);

  ~KJNetConnection() override;

  // Held weakly; should conform to KJNetConnectionDelegate (others hear nothing).
  void setDelegate(const Ref<NSObject>& delegate);
  Ref<NSObject> delegate() const { return delegate_.lock(); }

  void setUsername(const std::string& username) { request_.username = username; }
  void setPassword(const std::string& password) { request_.password = password; }
  void setReqMethod(const std::string& method) { request_.method = method; }
  void setReqUrl(const std::string& url) { request_.url = url; }
  // Certificate and host-name checks; on unless the application's configuration turns them off.
  void setESslActive(bool active) { request_.verifyTLS = active; }
  void setReqBody(const std::string& body) { request_.body = body; }
  // A JSON object of texts; other values are skipped, anything but an object clears the fields.
  void setAllHTTPHeaderFields(const nlohmann::ordered_json& headers);
  // Seconds for the whole exchange; 0 or less (or not a number) for none.
  void setTimeoutInterval(double seconds);
  // Seconds to reach the server; 0 or less for libcurl's own bound.
  void setConnectTimeoutInterval(double seconds) {
    request_.connectTimeout = seconds > 0 && seconds < 1e6 ? seconds : 0;
  }
  // Decoded body bytes past which the exchange fails (NSURLErrorDataLengthExceedsMaximum);
  // 0 for no limit.
  void setMaxBodyBytes(std::uint64_t bytes) { request_.maxBodyBytes = bytes; }
  const KJNetRequest& request() const { return request_; }

  // Sends the request, first cancelling a transfer still running. A request that cannot be
  // sent fails through the delegate like any transport failure, never inside this call.
  void start();
  // Stops the transfer; the delegate hears nothing more of it.
  void cancel();
  // The host's name for cancel.
  void reset() { cancel(); }
  bool isRunning() const { return transfer_ != 0; }

 private:
  friend class KJNetEventSink;

  void receiveResponse(std::uint64_t transfer, const Ref<NSHTTPURLResponse>& response);
  void receiveData(std::uint64_t transfer, const std::string& data);
  void receiveFinish(std::uint64_t transfer);
  void receiveFailure(std::uint64_t transfer, const Ref<NSError>& error);
  bool isCurrent(std::uint64_t transfer) const { return transfer != 0 && transfer == transfer_; }
  void endTransfer();
  // The delegate, kept alive by `holder` for the length of one call.
  KJNetConnectionDelegate* delegateFor(Ref<NSObject>& holder) const;
  Ref<KJNetConnection> strongSelf();

  WeakRef<NSObject> delegate_;
  KJNetRequest request_;
  std::uint64_t transfer_ = 0;
};
