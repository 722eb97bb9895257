#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/CurlLibrary.h"

#include "host/net/KJNetRequest.h"
#include "platform/foundation/URLParts.h"

class KJNetEventSink;

// One request on the network thread, through its redirects. Redirects are followed here
// rather than by curl so that each step takes its cookies from the shared store and gives
// back the ones it receives, and so that the rules on schemes and credentials hold at every
// step. The response head goes to the sink once the final response's header block is complete.
class KJNetTransfer {
 public:
  KJNetTransfer(std::uint64_t id, KJNetRequest request, std::shared_ptr<KJNetEventSink> sink);
  ~KJNetTransfer();
  KJNetTransfer(const KJNetTransfer&) = delete;
  KJNetTransfer& operator=(const KJNetTransfer&) = delete;

  std::uint64_t id() const { return id_; }
  CURL* easy() const { return easy_; }
  KJNetEventSink& sink() const { return *sink_; }

  // Sets the easy handle up for the current step; on false the sink has heard the failure.
  bool prepare();
  // After curl ends a step (the handle out of the multi handle): true when another step is
  // due (call prepare again); false when the sink has heard the end.
  bool complete(CURLcode result);

 private:
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
  void headerLine(std::string_view line);
  void headerBlockEnded();
  bool redirect();
  void setMethodAndBody();
  void buildHeaderList();
  bool tooLong() const { return request_.maxBodyBytes != 0 && bodyBytes_ > request_.maxBodyBytes; }
  void fail(long code, std::string message);
  void failWith(CURLcode result);

  const std::uint64_t id_;
  KJNetRequest request_;
  const std::shared_ptr<KJNetEventSink> sink_;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  std::optional<URLParts> origin_;
  bool sendCredentials_ = true;
  int redirects_ = 0;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  // The response of the current step.
  KJNetRequest::HeaderList responseHeaders_;
  std::string location_;
  bool redirecting_ = false;
  bool headSent_ = false;
  std::uint64_t bodyBytes_ = 0;  // after content decoding
};
