#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/net/KJNetConnection.h"
#include "platform/foundation/NSTimer.h"
#include "plugins/core/NXXHRResponseText.h"

class NXXHR;

// One page request, registered in its plugin under the page's identifier. It is its own
// connection delegate and turns what it hears into the page's state objects: readyState 3 for
// the response head and for every chunk (with the whole text so far), then exactly one
// readyState 4, finished or failed, after which it leaves the plugin's table. All on the main
// thread.
//
// Chunk states are spaced, one at most every kChunkStateInterval, as browsers space an
// XMLHttpRequest's progress events: every state carries the whole text so far, so a fast
// download reported at every delivery would cost the page the square of its size. The body is
// still decoded as it comes; the first state goes at once, text held back goes when the
// interval ends or just before the final state, whichever comes first.
class NXXHRConnection : public KJNetConnection, public KJNetConnectionDelegate {
  OBJC_CLASS(NXXHRConnection, KJNetConnection);
  using Json = nlohmann::ordered_json;
  static constexpr double kChunkStateInterval = 0.05;

  ~NXXHRConnection() override;
  // Makes the connection its own delegate.
  Ref<NSObject> init() override;

  // Forgets the previous body.
  void open();
  // Starts the exchange (cancelling one still running) with the stored time-out.
  void send();
  // Stops the exchange and silences the connection: no state reaches the page after it.
  void abort();

  const std::string& UUID() const { return UUID_; }
  void setUUID(const std::string& uuid) { UUID_ = uuid; }
  void setBridge(const Ref<NXXHR>& bridge) { bridge_ = bridge; }
  const std::string& mCallbackid() const { return mCallbackid_; }
  void setMCallbackid(const std::string& callbackId) { mCallbackid_ = callbackId; }
  double timeout() const { return timeout_; }
  void setTimeout(double seconds) { timeout_ = seconds; }
  const std::string& overrideMimeType() const { return overrideMimeType_; }
  // Stored lower case.
  void setOverrideMimeType(const std::string& type);
  long long contentLength() const { return contentLength_; }
  long long textEncoding() const { return textEncoding_; }
  long long statusCode() const { return statusCode_; }
  // Bytes of the body received so far.
  long long receivedLength() const { return receivedLength_; }
  // Whether the whole body so far decodes as text (false before any came).
  bool hasResponseText() const { return responseText_ && responseText_->decodes(); }

  void netConnection_didReceiveResponse(const Ref<KJNetConnection>& connection,
                                        const Ref<NSHTTPURLResponse>& response) override;
  void netConnection_didReceiveData(const Ref<KJNetConnection>& connection,
                                    const std::string& data) override;
  void netConnectionFinished(const Ref<KJNetConnection>& connection) override;
  void netConnection_didFailWithError(const Ref<KJNetConnection>& connection,
                                      const Ref<NSError>& error) override;

 private:
  KJNetTextDecoder::Encoding encodingFor(const NSHTTPURLResponse& response) const;
  void sendState(const Json& state, bool keepOpen) const;
  static std::string chunkStateHead();
  void sendChunkStateWhenDue();
  void holdChunkState(double seconds);
  void sendHeldChunkState();
  void sendChunkStateNow();
  void forgetChunkStates();
  void sendChunkState();
  void fail();
  void end();

  // Only the body's length is kept: its text is what the page receives.
  long long receivedLength_ = 0;
  std::string UUID_;
  WeakRef<NXXHR> bridge_;
  std::string mCallbackid_;
  long long contentLength_ = 0;
  double timeout_ = 0;
  std::string overrideMimeType_;
  std::optional<NXXHRResponseText> responseText_;
  long long textEncoding_ = 1;
  long long statusCode_ = 0;
  std::optional<double> lastChunkState_;  // run-loop time of the last chunk state sent
  bool chunkStateHeld_ = false;
  Ref<NSTimer> heldStateTimer_;
};
