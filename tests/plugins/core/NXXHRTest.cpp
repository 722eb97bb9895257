/*
 * Runs page requests through the XMLHttpRequest plugin against a loopback HTTP server and compares
 * the sequence of states the callback receives: a head, chunk states with the whole text so far,
 * then one final state. The fixture listens to the frame's entries, so a test can act at a chunk
 * state while the server holds the rest of the body. Held chunks and the test clock make the
 * number of chunk states predictable. Other tests look at what the server received, at the request
 * table, or at settings passed in when the application is built.
 */
#include "plugins/core/NXXHR.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <limits>
#include <map>
#include <thread>

#include "host/MVRCoreAppFrame.h"
#include "host/MVRPluginDispatcher.h"
#include "host/MVRPluginResult.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/RunLoopClock.h"
#include "tests/harness/TestApp.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using Json = nlohmann::ordered_json;
using Response = LoopbackHttpServer::Response;
using Hold = LoopbackHttpServer::Hold;

const std::string kGBKText = "\xD6\xD0\xCE\xC4";  // "中文" in GBK
// The same two characters in UTF-8, three bytes each: 4 bytes received as GBK become 6 bytes of
// text, while revSize still says 4.
const std::string kText = "\xE4\xB8\xAD\xE6\x96\x87";

// A negative total stands for a length the server did not announce: lengthComputable is then false
// and totalSize is 0, not -1.
Json head(int status, Json header, const std::string& statusText, long long total) {
  return Json{{"readyState", 3},
              {"status", status},
              {"header", std::move(header)},
              {"statusText", statusText},
              {"lengthComputable", total >= 0},
              {"totalSize", total >= 0 ? total : 0}};
}
// Both values are running totals: after "one," and "two,three" the state carries "one,two,three"
// and 13, not the last piece and 9.
Json chunk(const std::string& text, long long size) {
  return Json{{"readyState", 3}, {"responseText", text}, {"revSize", size}};
}
// The state for bytes that do not decode as they stand: the count goes on, but responseText is
// left out rather than sent empty.
Json undecodedChunk(long long size) {
  return Json{{"readyState", 3}, {"revSize", size}};
}
Json finished(long long size) {
  return Json{{"readyState", 4}, {"revSize", size}};
}
// The status tells how far the request came: 0 when no head was reported, the HTTP status when the
// body broke off after the head, 406 when the whole body does not decode.
Json failed(int status) {
  return Json{{"readyState", 4}, {"status", status}, {"error", true}};
}
Json plainHeader(const std::string& type, std::size_t length) {
  return Json{{"Content-Type", type}, {"Content-Length", std::to_string(length)}};
}
Json chunkedHeader(const std::string& type) {
  return Json{{"Content-Type", type}, {"Transfer-Encoding", "chunked"}};
}
Response chunked(std::vector<std::string> chunks, const std::string& type, Hold hold) {
  Response response;
  response.headers = {{"Content-Type", type}};
  response.chunks = std::move(chunks);
  response.hold = hold;
  return response;
}

// `text` as a gzip member, compressed as far as zlib goes.
std::string gzipped(const std::string& text) {
  // The zeroed structure leaves the allocator fields null, which makes zlib use its default ones.
  z_stream stream{};
  constexpr int kGzipWindow = 15 + 16;  // 16: the gzip wrapper instead of zlib's
  EXPECT_EQ(
      deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindow, 9, Z_DEFAULT_STRATEGY),
      Z_OK);
  // Sized from zlib's upper bound plus some slack, because the single deflate call below must
  // finish the whole stream without asking for more room.
  std::string out(deflateBound(&stream, text.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // Cuts the buffer from its upper bound to the bytes really written; the count has to be read
  // while the stream is still at hand.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

class XhrTest : public testing::Test {
 protected:
  // Derived fixtures pass settings here because the application takes them when it is built. The
  // cookie storage is shared beyond one fixture, so it is emptied before and after each test.
  explicit XhrTest(Json settings = Json::object())
      : app_(Json{{"XMLHttpRequest", "NXXHR"}}, std::move(settings)) {
    cookies()->deleteAllCookies();
    app_.frame()->setListener([this](const Json& entry) { heard(entry); });
  }
  ~XhrTest() override { cookies()->deleteAllCookies(); }

  static Ref<NSHTTPCookieStorage> cookies() {
    return NSHTTPCookieStorage::sharedHTTPCookieStorage();
  }

  // open: then send:, and the loop runs until the transfer is over.
  void request(const std::string& id, const std::string& path, Json openExtra = Json::array(),
               Json sendExtra = Json::array()) {
    // Extra values follow the address in order: user, password, time-out. Passing {nullptr,
    // nullptr, 200} therefore sets only the time-out.
    Json open{id, "GET", server_.url(path)};
    for (auto& value : openExtra) open.push_back(value);
    app_.call("XMLHttpRequest.open", open);
    // Extra values for send follow the callback: first the body, then the object of headers.
    Json send{id, "cb-" + id};
    for (auto& value : sendExtra) send.push_back(value);
    app_.call("XMLHttpRequest.send", send);
  }
  // The request answering `callbackId` is held by the server after its first chunk: when the
  // page has seen that chunk, `atFirstChunk` runs and the server lets the rest go, so each
  // chunk state is a delivery of its own.
  void holdAfterFirstChunk(const std::string& callbackId,
                           std::function<void()> atFirstChunk = nullptr) {
    // An entry serves one chunk state and is then erased, so a response that pauses twice needs a
    // second registration. A null function only lets the server go on.
    held_[callbackId] = std::move(atFirstChunk);
  }
  // Only hands the action to the dispatcher and does not run the loop, so a test can abort or
  // close while the request is still under way. It can also be used from inside a delivery.
  void exec(const std::string& action, const Json& arguments) {
    MVRPluginDispatcher::exec(app_.frame(), "XMLHttpRequest", action, arguments);
  }

  // The state objects a callback received; every one has status 1 and only the last one
  // closes the callback.
  Json states(const std::string& callbackId) {
    Json results = app_.results(callbackId);
    Json messages = Json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i]["status"], 1);
      // Being last in the list is not enough: an aborted request ends on a readyState 3 entry, and
      // that one must still have its callback kept open.
      const bool last = i + 1 == results.size() && results[i]["message"]["readyState"] == 4;
      EXPECT_EQ(results[i]["keepCallback"], !last) << i;
      messages.push_back(results[i]["message"]);
    }
    return messages;
  }
  void heard(const Json& entry) {
    if (!entry.contains("result")) return;
    const Json& state = entry["result"]["message"];
    // The head state also has readyState 3; only revSize tells a chunk state from it.
    if (state.value("readyState", 0) != 3 || !state.contains("revSize")) return;
    auto found = held_.find(entry.value("callbackId", ""));
    if (found == held_.end()) return;
    // The function is taken out and its entry erased before it runs, because it may register the
    // next hold under the same callback. Erasing afterwards would throw that new entry away.
    auto atFirstChunk = std::move(found->second);
    held_.erase(found);
    if (atFirstChunk) atFirstChunk();
    // The server holds right after writing that chunk; a release before it gets there would
    // be missed.
    while (server_.heldCount() == 0) std::this_thread::yield();
    server_.release();
  }

  // Once the request `id` has received `bytes` of its body, the clock moves `seconds` on;
  // until then this looks again at every turn of the main loop.
  void advanceWhenReceived(const std::string& id, long long bytes, double seconds) {
    dispatch_async(dispatch_get_main_queue(), [this, id, bytes, seconds] {
      const auto connection = plugin()->connectionFor(id);
      // A missing connection ends the wait, since a finished request has left the table and would
      // otherwise be looked for at every turn without end. The clock is moved on in that case too.
      if (connection != nullptr && connection->receivedLength() < bytes)
        return advanceWhenReceived(id, bytes, seconds);
      RunLoopClock::advance(seconds);
    });
  }

  Ref<NXXHR> plugin() {
    return std::dynamic_pointer_cast<NXXHR>(app_.frame()->pluginForFeature("XMLHttpRequest"));
  }

  // Members are destroyed in reverse order, so the application goes first, while the server its
  // requests talk to still exists.
  LoopbackHttpServer server_;
  std::map<std::string, std::function<void()>> held_;  // outlives the frame that uses it
  TestApp app_;
};

TEST_F(XhrTest, ReportsTheHeadEachChunkWithTheWholeTextThenTheEnd) {
  server_.route("/fixed", Response::text("hello"));
  server_.route("/chunked", chunked({"one,", "two,three"}, "text/plain", Hold::afterHead));
  // Chunks that follow a state within its interval (the clock stands still here) are held
  // and go as one state just before the end.
  server_.route("/spaced", chunked({"one,", "two,", "three"}, "text/plain", Hold::afterHead));
  server_.route("/empty", Response{.status = 204});
  server_.route("/missing", Response{.status = 404, .body = "gone"});
  holdAfterFirstChunk("cb-/chunked");
  holdAfterFirstChunk("cb-/spaced");

  struct Case {
    std::string path;
    Json states;
  };
  // The counts add up over the body: "one," is 4 bytes and the remaining 9 bring it to 13, whether
  // they come as one chunk or two. A body of no bytes gives no chunk state between the head and
  // the end.
  const std::vector<Case> cases = {
      {"/fixed",
       {head(200, plainHeader("text/plain; charset=utf-8", 5), "ok", 5), chunk("hello", 5),
        finished(5)}},
      {"/chunked",
       {head(200, chunkedHeader("text/plain"), "ok", -1), chunk("one,", 4),
        chunk("one,two,three", 13), finished(13)}},
      {"/spaced",
       {head(200, chunkedHeader("text/plain"), "ok", -1), chunk("one,", 4),
        chunk("one,two,three", 13), finished(13)}},
      {"/empty", {head(204, Json{{"Content-Length", "0"}}, "no content", 0), finished(0)}},
      {"/missing",
       {head(404, Json{{"Content-Length", "4"}}, "not found", 4), chunk("gone", 4), finished(4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The path doubles as the request identifier, which also makes the callback "cb-" plus the
    // path.
    request(c.path, c.path);
    EXPECT_EQ(states("cb-" + c.path), c.states);
    EXPECT_EQ(plugin()->connectionFor(c.path), nullptr);  // gone after its final state
  }
}

TEST_F(XhrTest, HeldTextGoesWhenItsIntervalEnds) {
  // The server stops after "one," and again after "two,": "two," comes within the first
  // state's interval and is held until the clock reaches the interval's end; "three" comes
  // within the next interval and goes just before the end.
  Response paused = chunked({"one,", "two,", "three"}, "text/plain", Hold::afterHead);
  // Two pauses need two releases: one from each hold registered below.
  paused.holds = 2;
  server_.route("/paused", paused);
  holdAfterFirstChunk("cb-/paused", [this] {
    // 8 is "one," plus "two,". Moving the clock before both have arrived would put "two," outside
    // the first interval, and it would not be held at all.
    advanceWhenReceived("/paused", 8, NXXHRConnection::kChunkStateInterval);
    // Registered from within the first hold's function, this one waits for the state with
    // "one,two," and then lets "three" go.
    holdAfterFirstChunk("cb-/paused");
  });
  request("/paused", "/paused");
  EXPECT_EQ(states("cb-/paused"),
            (Json{head(200, chunkedHeader("text/plain"), "ok", -1), chunk("one,", 4),
                  chunk("one,two,", 8), chunk("one,two,three", 13), finished(13)}));
}

TEST_F(XhrTest, DecodesTheBodyWithTheChosenEncoding) {
  struct Case {
    std::string name;
    std::string contentType;
    Json mimeOverride;  // null: none
    std::vector<std::string> chunks;
    Json textStates;  // responseText of each chunk state; null where it is left out
    Json last;
  };
  // Cuts the text inside its first character: after 1 byte nothing can be decoded, and after all 4
  // the full text is there.
  const std::string split = kGBKText.substr(0, 1);
  const std::string rest = kGBKText.substr(1);
  // The name gb2312 selects the GBK text only when it comes from the override; in the response's
  // own type the body is read as UTF-8 and ends with 406. An override of utf-8 does not displace a
  // gbk response type. An unfinished character in mid-body only leaves the text out of that state,
  // but one still unfinished at the end fails the request.
  const std::vector<Case> cases = {
      {"gbk-any-case", "text/plain; charset=GbK", nullptr, {kGBKText}, {kText}, finished(4)},
      {"gbk-split",
       "text/plain; charset=gbk",
       nullptr,
       {split, rest},
       {nullptr, kText},
       finished(4)},
      {"gb2312-is-utf8", "text/plain; charset=gb2312", nullptr, {kGBKText}, {nullptr}, failed(406)},
      {"gb2312-override",
       "text/plain; charset=gb2312",
       "Text/Plain; Charset=GB2312",
       {kGBKText},
       {kText},
       finished(4)},
      {"gbk-override",
       "application/octet-stream",
       "text/html;charset=GBK",
       {kGBKText},
       {kText},
       finished(4)},
      {"utf8-override-keeps-gbk",
       "text/plain; charset=gbk",
       "text/plain; charset=utf-8",
       {kGBKText},
       {kText},
       finished(4)},
      {"utf8-split",
       "text/plain",
       nullptr,
       {"a\xE4", "\xB8\xAD"},
       {nullptr, "a\xE4\xB8\xAD"},
       finished(4)},
      {"invalid-utf8", "text/plain", nullptr, {"ok", "\xFF!"}, {"ok", nullptr}, failed(406)},
      {"cut-character", "text/plain", nullptr, {"ok\xE4\xB8"}, {nullptr}, failed(406)},
      {"escapes",
       "text/plain",
       nullptr,
       {"\"q\"\\\n\x01\x7F/"},
       {"\"q\"\\\n\x01\x7F/"},
       finished(8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    holdAfterFirstChunk("cb-" + c.name);
    server_.route("/" + c.name, chunked(c.chunks, c.contentType, Hold::afterHead));
    // The override is set before open, so these cases also need open to keep what was stored for
    // the identifier.
    if (!c.mimeOverride.is_null()) {
      app_.call("XMLHttpRequest.overrideMimeType", Json{c.name, c.mimeOverride});
    }
    request(c.name, "/" + c.name);
    const Json got = states("cb-" + c.name);
    // One state per chunk, plus the head before and the final state after. The loop below indexes
    // by this, so a different size has to stop the test.
    ASSERT_EQ(got.size(), c.chunks.size() + 2);
    long long received = 0;
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      // Counts bytes as the server sent them, before decoding.
      received += static_cast<long long>(c.chunks[i].size());
      const Json expected =
          c.textStates[i].is_null() ? undecodedChunk(received) : chunk(c.textStates[i], received);
      EXPECT_EQ(got[i + 1], expected) << i;
    }
    EXPECT_EQ(got.back(), c.last);
  }
}

TEST_F(XhrTest, SendsWhatThePageOpenedWith) {
  server_.route("/echo", Response::text("ok"));
  // The address holds raw UTF-8 and a space on purpose: the server must see the bytes E4 B8 AD as
  // %E4%B8%AD and the space as %20.
  app_.call("XMLHttpRequest.open",
            Json{"a", "PUT", server_.url("/echo?q=\xE4\xB8\xAD v"), "user", "secret", 5000});
  app_.call("XMLHttpRequest.send",
            Json{"a", "cb", "{\"k\":1}", {{"Content-Type", "application/json"}, {"X-N", 5}}});
  EXPECT_EQ(states("cb").back(), finished(2));
  const auto sent = server_.requests().back();
  EXPECT_EQ(sent.method, "PUT");
  EXPECT_EQ(sent.target, "/echo?q=%E4%B8%AD%20v");
  EXPECT_EQ(sent.body, "{\"k\":1}");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  // The header was given the number 5, not text, and is left out while the rest of the request
  // goes ahead.
  EXPECT_FALSE(sent.hasHeader("X-N"));
  EXPECT_EQ(sent.header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");

  // Defaults: a method that is not text is GET, no time-out argument is 120 s; no body.
  app_.call("XMLHttpRequest.open", Json{"b", 7, server_.url("/echo")});
  // Taken before send, because a finished request leaves the table; this reference keeps the
  // connection readable for the check after it.
  auto connection = plugin()->connectionFor("b");
  ASSERT_NE(connection, nullptr);
  EXPECT_EQ(connection->timeout(), 120);
  app_.call("XMLHttpRequest.send", Json{"b", "cb-b", 42});
  EXPECT_EQ(connection->request().timeout, 120);
  EXPECT_EQ(server_.requests().back().method, "GET");
  EXPECT_EQ(server_.requests().back().body, "");
  EXPECT_EQ(states("cb-b").back(), finished(2));
}

TEST_F(XhrTest, FollowsRedirectsAndKeepsCookies) {
  // The cookie arrives on the redirect itself, so it must already be stored when the same transfer
  // goes on to the landing page. The page sees only the landing page's head.
  Response setter = Response::redirect(302, "/landing");
  setter.headers.emplace_back("Set-Cookie", "sid=abc; Path=/");
  server_.route("/login", setter);
  server_.route("/landing", Response::text("in"));
  request("login", "/login");
  EXPECT_EQ(states("cb-login"),
            (Json{head(200, plainHeader("text/plain; charset=utf-8", 2), "ok", 2), chunk("in", 2),
                  finished(2)}));
  EXPECT_EQ(server_.requests().back().header("Cookie"), "sid=abc");
  request("again", "/landing");
  EXPECT_EQ(server_.requests().back().header("Cookie"), "sid=abc");
  EXPECT_EQ(cookies()->cookies().size(), 1u);
}

TEST_F(XhrTest, TransportFailuresEndWithTheFailedState) {
  // Announces 100 bytes but sends 10, so the transfer breaks off after a valid head and the failed
  // state keeps status 200.
  Response truncated = Response::text("only ten b");
  truncated.headers.emplace_back("Content-Length", "100");
  server_.route("/truncated", truncated);
  server_.route("/ftp", Response::redirect(302, "ftp://127.0.0.1/x"));
  server_.route("/slow", Response{.body = "late", .hold = Hold::beforeHead});
  // Gives an address whose server has already stopped, so there is nothing left to connect to.
  LoopbackHttpServer closed;
  const std::string closedURL = closed.url("/");
  closed.stop();

  request("cut", "/truncated");
  EXPECT_EQ(states("cb-cut"), (Json{head(200,
                                         {{"Content-Type", "text/plain; charset=utf-8"},
                                          {"Content-Length", "100"},
                                          {"Connection", "close"}},
                                         "ok", 100),
                                    chunk("only ten b", 10), failed(200)}));
  // A length no body will reach reserves nothing for it.
  Response boast = Response::text("x");
  boast.headers.emplace_back("Content-Length", "999999999999999");
  server_.route("/boast", boast);
  request("boast", "/boast");
  const Json boasted = states("cb-boast");
  ASSERT_EQ(boasted.size(), 3u);
  // The page is still told the announced length unchanged, even though only 1 byte follows.
  EXPECT_EQ(boasted[0]["totalSize"], 999999999999999LL);
  EXPECT_EQ(boasted[1], chunk("x", 1));
  EXPECT_EQ(boasted[2], failed(200));
  request("ftp", "/ftp");
  EXPECT_EQ(states("cb-ftp"), Json{failed(0)});
  // Nothing releases this response, so only the time-out argument can end the request; no head was
  // seen, hence status 0.
  request("slow", "/slow", Json{nullptr, nullptr, 200});
  EXPECT_EQ(states("cb-slow"), Json{failed(0)});
  app_.call("XMLHttpRequest.open", Json{"closed", "GET", closedURL});
  app_.call("XMLHttpRequest.send", Json{"closed", "cb-closed"});
  EXPECT_EQ(states("cb-closed"), Json{failed(0)});
  // An address that is not HTTP gives the failed state alone, with no head and no text from the
  // file.
  app_.call("XMLHttpRequest.open", Json{"file", "GET", "file:///etc/passwd"});
  app_.call("XMLHttpRequest.send", Json{"file", "cb-file"});
  EXPECT_EQ(states("cb-file"), Json{failed(0)});
}

// Nothing a page sends may add lines to the request: such requests fail without reaching
// the network.
TEST_F(XhrTest, RefusesMethodsAndHeadersThatAreNotHttp) {
  server_.route("/x", Response::text("x"));
  struct Case {
    Json method;
    Json headers;
  };
  // Each case spoils either the method or one header. An empty method is refused, unlike one that
  // is not text, which becomes GET. The value with a NUL is built with its length of 3, since a
  // plain C string would end after "a".
  const std::vector<Case> cases = {
      {"GE T", Json::object()},      {"GET\r\nX-Injected: 1", Json::object()},
      {"", Json::object()},          {"GET", {{"X-Split", "a\r\nInjected: 1"}}},
      {"GET", {{"X-Line", "a\nb"}}}, {"GET", {{"X-Nul", std::string("a\0b", 3)}}},
      {"GET", {{"Bad Name", "1"}}},  {"GET", {{"Bad:Name", "1"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method.dump() + " " + c.headers.dump());
    const std::string id = std::to_string(n++);
    app_.call("XMLHttpRequest.open", Json{id, c.method, server_.url("/x")});
    app_.call("XMLHttpRequest.send", Json{id, "cb" + id, nullptr, c.headers});
    EXPECT_EQ(states("cb" + id), Json{failed(0)});
  }
  // Checked once after the loop, so it covers all the cases together.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(XhrTest, AbortSilencesTheRequestAndKeepsItRegistered) {
  server_.route("/held", chunked({"first", "second"}, "text/plain", Hold::afterHead));
  server_.route("/quick", Response::text("quick"));
  // The abort happens inside the delivery of the first chunk. The server then sends "second" all
  // the same, and the page must hear nothing of it, not even a final state.
  holdAfterFirstChunk("cb-a", [this] { exec("abort", Json{"a"}); });
  request("a", "/held");
  EXPECT_EQ(states("cb-a"),
            (Json{head(200, chunkedHeader("text/plain"), "ok", -1), chunk("first", 5)}));
  auto connection = plugin()->connectionFor("a");
  ASSERT_NE(connection, nullptr);
  EXPECT_FALSE(connection->isRunning());
  EXPECT_EQ(connection->mCallbackid(), "");

  // Sent again without a new open:, it starts from nothing.
  holdAfterFirstChunk("cb-again");
  app_.call("XMLHttpRequest.send", Json{"a", "cb-again"});
  // The counts begin again at 5 and end at 5 + 6 = 11; anything kept from the aborted run would
  // show up as longer text or a higher count.
  EXPECT_EQ(states("cb-again"), (Json{head(200, chunkedHeader("text/plain"), "ok", -1),
                                      chunk("first", 5), chunk("firstsecond", 11), finished(11)}));

  // Aborted before anything came back: nothing at all.
  exec("open", Json{"b", "GET", server_.url("/quick")});
  exec("send", Json{"b", "cb-b"});
  exec("abort", Json{"b"});
  app_.runUntilIdle();
  EXPECT_TRUE(app_.results("cb-b").empty());
}

TEST_F(XhrTest, AFinishedRequestLeavesTheTableAndANewOpenStartsAfresh) {
  server_.route("/a", Response::text("a"));
  request("x", "/a");
  // Remembered so that the late send can be shown to reach neither the callback nor the server.
  const auto before = server_.requests().size();
  EXPECT_EQ(plugin()->connectionFor("x"), nullptr);
  app_.call("XMLHttpRequest.send", Json{"x", "cb-late"});
  EXPECT_TRUE(app_.results("cb-late").empty());
  EXPECT_EQ(server_.requests().size(), before);

  // An override for an unknown identifier creates its table entry without an open, and the type is
  // stored in lower case. A later value that is not text leaves the stored one alone.
  app_.call("XMLHttpRequest.overrideMimeType", Json{"y", "TEXT/PLAIN; CHARSET=GBK"});
  ASSERT_NE(plugin()->connectionFor("y"), nullptr);
  EXPECT_EQ(plugin()->connectionFor("y")->overrideMimeType(), "text/plain; charset=gbk");
  app_.call("XMLHttpRequest.overrideMimeType", Json{"y", 3});
  EXPECT_EQ(plugin()->connectionFor("y")->overrideMimeType(), "text/plain; charset=gbk");
}

TEST_F(XhrTest, IgnoresCallsWithoutATextIdentifier) {
  server_.route("/a", Response::text("a"));
  // Every action is tried with no arguments and with a number, null and an object as identifier,
  // 16 calls in all; none may answer or reach the server.
  for (const char* action : {"open", "send", "abort", "overrideMimeType"}) {
    for (const Json& arguments : {Json::array(), Json{5, "GET", server_.url("/a")},
                                  Json{nullptr, "cb"}, Json{Json::object(), "text/plain"}}) {
      app_.call(std::string("XMLHttpRequest.") + action, arguments);
    }
  }
  app_.call("XMLHttpRequest.send", Json{"never-opened", "cb"});
  EXPECT_TRUE(app_.transcript().empty());
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(XhrTest, ClosingThePageStopsItsRequests) {
  server_.route("/slow", Response{.body = "late", .hold = Hold::beforeHead});
  // Uses exec because a call that runs the loop until the transfer is over would wait on the held
  // response.
  exec("open", Json{"a", "GET", server_.url("/slow")});
  exec("send", Json{"a", "cb"});
  // A weak reference, so the test does not keep the connection alive itself; once it has expired,
  // closing the frame has let go of the last owner.
  WeakRef<NXXHRConnection> connection = plugin()->connectionFor("a");
  app_.closeFrame("main");  // would wait for the held transfer if it were still running
  EXPECT_TRUE(connection.expired());
  server_.release();
}

// A page's time-out reaches the clock clamped: a huge one is a long wait rather than an
// overflow, and one that is not a positive number is none.
TEST_F(XhrTest, ClampsPageTimeOutsBeforeTheClockSeesThem) {
  server_.route("/a", Response::text("a"));
  const double infinity = std::numeric_limits<double>::infinity();
  // The first four are too large, such as 9.3e18, just above the 64-bit signed limit of about
  // 9.22e18. The others are negative, zero, not a number or not numeric at all. All must end in
  // the same ordinary answer.
  const std::vector<Json> timeouts = {
      1e30,  1e308,  9.3e18,        infinity,
      -1e30, -5,     -infinity,     std::numeric_limits<double>::quiet_NaN(),
      0,     "1e30", Json::object()};
  int n = 0;
  for (const Json& timeout : timeouts) {
    // JSON cannot write infinity or NaN, so the trace shows null for those cases.
    SCOPED_TRACE(timeout.dump());
    const std::string id = "t" + std::to_string(n++);
    request(id, "/a", Json{nullptr, nullptr, timeout});
    EXPECT_EQ(states("cb-" + id),
              (Json{head(200, plainHeader("text/plain; charset=utf-8", 1), "ok", 1), chunk("a", 1),
                    finished(1)}));
  }
}

// Chunk states are handed on as the host writer's own text, in two pieces that join without
// parsing, so the application prints them as they are.
TEST_F(XhrTest, StreamsChunkStatesAsTheHostWriterWritesThem) {
  const std::string body = "\"quoted\" \\ \xE4\xB8\xAD\n\x01\x7F end";
  server_.route("/s", Response::text(body));
  std::vector<std::string> streamed;
  app_.frame()->setStreamListener(
      [&streamed](const std::string& callbackId, std::string_view shared, std::string_view tail) {
        EXPECT_EQ(callbackId, "cb-s");
        streamed.push_back(std::string(shared).append(tail));
      });
  request("s", "/s");
  // Removed before the test ends, since the listener holds a reference to the local list.
  app_.frame()->setStreamListener(nullptr);
  // The expected text comes from the ordinary result writer, with the callback kept open as for
  // any state before the last.
  auto written = MVRPluginResult::resultWithStatus(
      MVRCommandStatus::OK, chunk(body, static_cast<long long>(body.size())));
  written->setKeepCallback(true);
  // A list of exactly one: the head and the final state do not pass through the stream listener.
  EXPECT_EQ(streamed, std::vector<std::string>{written->toJSONString()});
  EXPECT_EQ(states("cb-s").back(), finished(static_cast<long long>(body.size())));
}

// One settings object and whether the 100,000-byte body should get through under it.
struct CapCase {
  Json settings;
  bool fits;
};

class XhrCapTest : public XhrTest, public testing::WithParamInterface<CapCase> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so it can already be read here
  // and passed to the base class.
  XhrCapTest() : XhrTest(GetParam().settings) {}
};

// A gzip body of a few hundred bytes that inflates to 100,000: the cap counts what it
// inflates to, and a body past it ends in the failed state with nothing past the cap sent.
TEST_P(XhrCapTest, CapsTheBodyCountedAfterDecoding) {
  const std::string body(100'000, 'a');
  Response bomb;
  bomb.headers = {{"Content-Type", "text/plain"}, {"Content-Encoding", "gzip"}};
  bomb.body = gzipped(body);
  // Makes sure the compressed size lies below the cap of 1000, so that case could not fail if
  // compressed bytes were counted.
  ASSERT_LT(bomb.body.size(), 1000u);
  server_.route("/bomb", bomb);
  request("bomb", "/bomb");
  const Json got = states("cb-bomb");
  ASSERT_FALSE(got.empty());
  if (GetParam().fits) {
    EXPECT_EQ(got.back(), finished(100'000));
    return;
  }
  EXPECT_EQ(got.back(), failed(200));
  // Only cases that do not fit get this far, and each of those has the setting as a number;
  // reading it earlier would break on the case with empty settings.
  const long long cap = GetParam().settings["xhrMaxResponseBytes"].get<long long>();
  // The head state has no revSize and counts as 0 here.
  for (const Json& state : got) EXPECT_LE(state.value("revSize", 0LL), cap);
}

// The cap is inclusive: 100,000 lets the body through and 99,999 does not. Zero, a negative number
// and text such as "10" do not limit this body, just as when the setting is absent.
INSTANTIATE_TEST_SUITE_P(Settings, XhrCapTest,
                         testing::Values(CapCase{Json::object(), true},
                                         CapCase{{{"xhrMaxResponseBytes", 100'000}}, true},
                                         CapCase{{{"xhrMaxResponseBytes", 99'999}}, false},
                                         CapCase{{{"xhrMaxResponseBytes", 1000}}, false},
                                         CapCase{{{"xhrMaxResponseBytes", 0}}, true},
                                         CapCase{{{"xhrMaxResponseBytes", -1}}, true},
                                         CapCase{{{"xhrMaxResponseBytes", "10"}}, true}));

struct TLSCase {
  Json settings;
  bool verifies;
};

class XhrTLSTest : public XhrTest, public testing::WithParamInterface<TLSCase> {
 protected:
  XhrTLSTest() : XhrTest(GetParam().settings) {}
};

TEST_P(XhrTLSTest, ChecksCertificatesUnlessTheApplicationTurnsThemOff) {
  // The request is opened but not sent, so nothing has to listen at this address; the check reads
  // the flag prepared on the request.
  app_.call("XMLHttpRequest.open", Json{"a", "GET", "https://127.0.0.1/"});
  EXPECT_EQ(plugin()->connectionFor("a")->request().verifyTLS, GetParam().verifies);
}

// Only the boolean false turns the check off. The text "false" and the number 0 leave it on, as
// does a missing setting.
INSTANTIATE_TEST_SUITE_P(Settings, XhrTLSTest,
                         testing::Values(TLSCase{Json::object(), true},
                                         TLSCase{{{"defSSLActive", true}}, true},
                                         TLSCase{{{"defSSLActive", "false"}}, true},
                                         TLSCase{{{"defSSLActive", 0}}, true},
                                         TLSCase{{{"defSSLActive", false}}, false}));

}  // namespace
