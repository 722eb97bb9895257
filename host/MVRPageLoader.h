#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/MVRHTMLDocument.h"
#include "host/net/KJNetConnection.h"

class MVRAppContext;

// Fetches one page at a time for a web engine: files inside the application's roots, http(s)
// through the network layer (cookies, redirects, TLS checks; the settings' "pageLoad"
// {"maxBytes", "timeoutSeconds"} bound it), and "about:blank". Any other address fails. The
// answer always comes on a later main-queue turn; nothing comes after `cancel`. Main thread.
class MVRPageLoader : public NSObject, public KJNetConnectionDelegate {
  OBJC_CLASS(MVRPageLoader, NSObject);
  using Json = nlohmann::ordered_json;

  struct Page {
    std::string url;  // after redirects
    std::string bytes;
    std::string mimeType;
    std::string charset;  // from the response, else empty
    // As far as it was read while it arrived (see MVRHTMLDocument::readArrived).
    MVRHTMLDocument document;
  };
  // A page, or the reason it could not be had.
  using Completion = std::function<void(std::optional<Page> page, const std::string& error)>;

  static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{16} << 20;
  static constexpr double kDefaultTimeoutSeconds = 60;

  void load(const std::string& url, const Json& headers, const Ref<MVRAppContext>& context,
            Completion completion);
  void cancel();
  bool isLoading() const { return completion_ != nullptr; }

  void netConnection_didReceiveResponse(const Ref<KJNetConnection>& connection,
                                        const Ref<NSHTTPURLResponse>& response) override;
  void netConnection_didReceiveData(const Ref<KJNetConnection>& connection,
                                    const std::string& data) override;
  void netConnectionFinished(const Ref<KJNetConnection>& connection) override;
  void netConnection_didFailWithError(const Ref<KJNetConnection>& connection,
                                      const Ref<NSError>& error) override;

 private:
  static std::uint64_t maxBytes();
  void loadFile(const std::string& url, const Ref<MVRAppContext>& context);
  void loadRemote(const std::string& url, const Json& headers);
  // Answers on a later turn, unless cancelled or replaced before then.
  void answerLater(std::optional<Page> page, std::string error);
  void answer(std::optional<Page> page, const std::string& error);

  Completion completion_;
  unsigned long generation_ = 0;
  Ref<KJNetConnection> connection_;
  Page page_;
  std::size_t expectedSize_ = 0;  // the body's announced length, else 0
};
