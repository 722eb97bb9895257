/*
 * Runs one exchange for the page and translates network events into state objects for its
 * callback. The response head is reported first and fixes the decoder; chunks are decoded as they
 * arrive, while the states that report them are spaced by a timer. Finishing or failing first
 * flushes a held state, then sends the closing state, and end() clears the connection and takes it
 * out of the plugin's table. Chunk states depend on the callback id: it must be set before send,
 * and abort silences them by clearing it.
 */
#include "plugins/core/NXXHRConnection.h"

#include "host/MVRCoreAppFrame.h"
#include "host/MVRStrings.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/core/NXXHR.h"

OBJC_IMPLEMENT(NXXHRConnection) {
  builder.adopts("KJNetConnectionDelegate")
      .method<&NXXHRConnection::open>("open")
      .method<&NXXHRConnection::send>("send")
      .method<&NXXHRConnection::abort>("abort")
      .method<&NXXHRConnection::UUID>("UUID")
      .method<&NXXHRConnection::setOverrideMimeType>("setOverrideMimeType:")
      .method<&NXXHRConnection::netConnection_didReceiveResponse>(
          "netConnection:didReceiveResponse:")
      .method<&NXXHRConnection::netConnection_didReceiveData>("netConnection:didReceiveData:")
      .method<&NXXHRConnection::netConnectionFinished>("netConnectionFinished:")
      .method<&NXXHRConnection::netConnection_didFailWithError>("netConnection:didFailWithError:");
}

namespace {

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

// With the bridge dropped before the abort, nothing from here on can reach the plugin.
NXXHRConnection::~NXXHRConnection() {
  overrideMimeType_.clear();
  UUID_.clear();
  bridge_.reset();
  abort();
}

Ref<NSObject> NXXHRConnection::init() {
  KJNetConnection::init();
  setDelegate(self());
  return self();
}

void NXXHRConnection::setOverrideMimeType(const std::string& type) {
  overrideMimeType_ = ASCIIText::lowercased(type);
}

void NXXHRConnection::open() {
  receivedLength_ = 0;
}

// A connection may be sent again (after `abort:`, or while a transfer still runs): the new
// exchange starts from nothing, so a failure without a response reports status 0 and no
// earlier bytes join the new body.
void NXXHRConnection::send() {
  // Drops a held state that would otherwise go to the new callback, and forgets when the last one
  // went, so the new exchange's first chunk is reported at once.
  forgetChunkStates();
  receivedLength_ = 0;
  responseText_.reset();
  contentLength_ = 0;
  statusCode_ = 0;
  setTimeoutInterval(timeout_);
  start();
}

void NXXHRConnection::abort() {
  forgetChunkStates();
  responseText_.reset();
  mCallbackid_.clear();
  contentLength_ = 0;
  receivedLength_ = 0;
  reset();
}

// The page's override is looked at first, so "text/plain; charset=gbk" gives GB 18030 whatever the
// server declared. An override without either name does not force UTF-8: a response declared as
// gbk still decodes as GB 18030.
KJNetTextDecoder::Encoding NXXHRConnection::encodingFor(const NSHTTPURLResponse& response) const {
  if (contains(overrideMimeType_, "gbk") || contains(overrideMimeType_, "gb2312")) {
    return KJNetTextDecoder::Encoding::gb18030;
  }
  if (ASCIIText::equalsIgnoringCase(response.textEncodingName(), "gbk")) {
    return KJNetTextDecoder::Encoding::gb18030;
  }
  return KJNetTextDecoder::Encoding::utf8;
}

void NXXHRConnection::netConnection_didReceiveResponse(const Ref<KJNetConnection>&,
                                                       const Ref<NSHTTPURLResponse>& response) {
  statusCode_ = response->statusCode();
  const long long expected = response->expectedContentLength();
  // An unknown length arrives as a negative number: -1 gives lengthComputable false and a total of
  // 0, while 0 itself is a known, empty body.
  const bool lengthComputable = expected >= 0;
  contentLength_ = lengthComputable ? expected : 0;
  // This state leaves lastChunkState_ alone, so the first chunk need not wait for the interval.
  sendState(Json{{g_mvr_string_readyState, 3},
                 {g_mvr_string_status, statusCode_},
                 {g_mvr_string_header, response->allHeaderFields()},
                 {g_mvr_string_statusText,
                  NSHTTPURLResponse::localizedStringForStatusCode(static_cast<long>(statusCode_))},
                 {"lengthComputable", lengthComputable},
                 {g_mvr_string_totalSize, contentLength_}},
            true);
  const auto encoding = encodingFor(*response);
  textEncoding_ = encoding == KJNetTextDecoder::Encoding::utf8 ? 1 : 0;
  responseText_.emplace(encoding, chunkStateHead());
  responseText_->reserveForBody(contentLength_);
}

void NXXHRConnection::netConnection_didReceiveData(const Ref<KJNetConnection>&,
                                                   const std::string& data) {
  // Data without a preceding response head has no declared encoding and is read as UTF-8.
  if (!responseText_) responseText_.emplace(KJNetTextDecoder::Encoding::utf8, chunkStateHead());
  receivedLength_ += static_cast<long long>(data.size());
  responseText_->append(data);
  sendChunkStateWhenDue();
}

void NXXHRConnection::netConnectionFinished(const Ref<KJNetConnection>&) {
  // The held text has to go now, because the final state carries only the byte count and closes
  // the callback.
  sendHeldChunkState();
  if (responseText_) responseText_->finish();
  // Bytes that came but do not decode turn the finish into a failure with status 406, even if the
  // server said 200; an empty body finishes normally.
  if (!hasResponseText() && receivedLength_ > 0) {
    statusCode_ = 406;
    return fail();
  }
  sendState(Json{{g_mvr_string_readyState, 4}, {g_mvr_string_revSize, receivedLength_}}, false);
  end();
}

void NXXHRConnection::netConnection_didFailWithError(const Ref<KJNetConnection>&,
                                                     const Ref<NSError>&) {
  sendHeldChunkState();
  fail();
}

// The status is what the exchange reached: 0 before a response head, the server's code after it,
// or 406 from netConnectionFinished.
void NXXHRConnection::fail() {
  sendState(Json{{g_mvr_string_readyState, 4},
                 {g_mvr_string_status, statusCode_},
                 {g_mvr_string_error, true}},
            false);
  end();
}

// The plugin drops its reference in connectionEnd:, possibly the last one while this call is
// still on the stack; `keep` holds the connection until the call returns.
void NXXHRConnection::end() {
  const auto keep = std::static_pointer_cast<NXXHRConnection>(self());
  // UUID_ survives the abort, and connectionEnd needs it to find the table entry.
  abort();
  if (auto bridge = bridge_.lock()) bridge->connectionEnd(keep);
}

void NXXHRConnection::sendState(const Json& state, bool keepOpen) const {
  if (auto bridge = bridge_.lock()) {
    bridge->toSucessCallback_withJSON_keepCallback(mCallbackid_, state, keepOpen);
  }
}

// The chunk state {readyState, responseText, revSize} is written by hand around the text the
// response keeps escaped, byte for byte as the host's result writer would make it. Its states
// share that text: each is the text as long as it is now, and a tail of its own.
std::string NXXHRConnection::chunkStateHead() {
  std::string head = R"({"status":1,"message":{")";
  head.append(g_mvr_string_readyState).append(R"(":3,")");
  head.append(g_mvr_string_responseText).append(R"(":")");
  return head;
}

void NXXHRConnection::sendChunkStateWhenDue() {
  if (lastChunkState_) {
    // With the last state sent at 10.00 s, a chunk at 10.02 waits 0.03 s and one at 10.04 joins
    // it, so a single state at 10.05 carries both. A chunk at 10.30 gives a negative wait and goes
    // at once.
    const double wait = *lastChunkState_ + kChunkStateInterval - RunLoopClock::now();
    if (wait > 0) return holdChunkState(wait);
  }
  sendChunkStateNow();
}

void NXXHRConnection::holdChunkState(double seconds) {
  chunkStateHeld_ = true;
  if (heldStateTimer_ != nullptr) return;
  WeakRef<NXXHRConnection> weak = std::static_pointer_cast<NXXHRConnection>(self());
  heldStateTimer_ = NSTimer::scheduledTimerWithTimeInterval(seconds, false, [weak](const auto&) {
    if (auto connection = weak.lock()) {
      // Cleared so that the next held chunk arms a new timer.
      connection->heldStateTimer_ = nullptr;
      connection->sendHeldChunkState();
    }
  });
}

void NXXHRConnection::sendHeldChunkState() {
  // The flag decides, not the timer: if the text already went out another way, a late timer sends
  // nothing.
  if (chunkStateHeld_) sendChunkStateNow();
}

void NXXHRConnection::sendChunkStateNow() {
  chunkStateHeld_ = false;
  lastChunkState_ = RunLoopClock::now();
  sendChunkState();
}

void NXXHRConnection::forgetChunkStates() {
  // The run loop keeps a scheduled timer alive, so dropping our reference alone would not stop it.
  if (heldStateTimer_ != nullptr) heldStateTimer_->invalidate();
  heldStateTimer_ = nullptr;
  chunkStateHeld_ = false;
  lastChunkState_.reset();
}

void NXXHRConnection::sendChunkState() {
  const auto bridge = bridge_.lock();
  if (bridge == nullptr || mCallbackid_.empty()) return;
  // When the body does not decode, the page still learns the byte count, without text.
  if (!hasResponseText()) {
    return sendState(Json{{g_mvr_string_readyState, 3}, {g_mvr_string_revSize, receivedLength_}},
                     true);
  }
  const auto frame = bridge->JSFrameContext();
  if (frame == nullptr) return;
  // The tail first closes the string that chunkStateHead left open; after 1500 received bytes it
  // gives the count as 1500, then closes the message and keeps the callback open.
  std::string tail = std::string(R"(",")") + g_mvr_string_revSize + R"(":)" +
                     std::to_string(receivedLength_) + R"(},"keepCallback":true})";
  const auto& json = responseText_->json();
  // The size is taken now, so text appended to the shared buffer later does not lengthen this
  // state.
  frame->deliverCallback(mCallbackid_, json, json->size(), std::move(tail));
}
