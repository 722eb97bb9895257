#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/NXPlugin.h"
#include "plugins/core/NXXHRConnection.h"

// XMLHttpRequest for pages. The page keeps the request object and its ready states; here
// requests are opened, sent and aborted by the page's identifier. No action answers directly:
// every state goes to the callback given to `send:` (status 1, kept open until readyState 4),
// and `abort:` silences a request without an answer. Calls with a missing or mistyped
// identifier are ignored.
//
// Page calls and connection events both run on the main thread, the only one that touches
// the connection table.
//
// Settings (application settings): "defSSLActive": false turns certificate and host-name
// checks off for every request (they are on otherwise); "xhrMaxResponseBytes" caps a response
// body, counted after content decoding (default 50 MiB): a larger one ends in the failed state.
class NXXHR : public NXPlugin {
  OBJC_CLASS(NXXHR, NXPlugin);

  ~NXXHR() override;

  // [identifier, method, URL, user, password, time-out in ms (120000)]
  void open(Ref<NXMethod> method);
  // [identifier, callback id, body text, header fields]; only for an opened identifier.
  void send(Ref<NXMethod> method);
  // [identifier]
  void abort(Ref<NXMethod> method);
  // [identifier, MIME type]; "gbk" or "gb2312" in it decodes the body as GB 18030.
  void overrideMimeType(Ref<NXMethod> method);

  // The connection registered under `identifier`, made and registered first when absent.
  Ref<NXXHRConnection> getXHR(const std::string& identifier);
  // A connection's final state went out: it leaves the table.
  void connectionEnd(const Ref<NXXHRConnection>& connection);
  void stopXhr();
  // The connection registered under `identifier`, if any.
  Ref<NXXHRConnection> connectionFor(const std::string& identifier) const;

 private:
  bool verifiesTLS() const;
  std::uint64_t mostResponseBytes() const;

  std::unordered_map<std::string, Ref<NXXHRConnection>> connections_;
};
