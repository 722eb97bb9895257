/*
 * Drives KJNetConnection against a loopback HTTP server and compares what the delegate hears with
 * an expected list of event strings. A typical test registers routes, calls begin to prepare an
 * exchange, adjusts the request, then lets run start it and pump the main run loop until the final
 * event. Where the moment matters, a test calls start itself and uses waitFor with the server's
 * hold and release. The requests the server received show what went over the wire.
 */
#include "host/net/KJNetConnection.h"

#include <curl/curl.h>

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "host/net/KJNetEventSink.h"
#include "tests/host/net/NetTestSupport.h"

namespace {

using Events = std::vector<std::string>;
using Response = LoopbackHttpServer::Response;

// Each case lists the exact events, so a missing or extra callback fails it. The three chunks of
// /chunked still give one "data", because the recorder folds consecutive deliveries into one
// entry.
TEST_F(NetTest, ReportsResponseThenDataThenFinish) {
  const std::string big(300'000, 'x');
  Response chunked;
  chunked.headers = {{"Content-Type", "text/plain; charset=gbk"}};
  chunked.chunks = {"one,", "two,", "three"};
  server_.route("/fixed", Response::text(big));
  server_.route("/chunked", chunked);
  server_.route("/empty", Response{.status = 204});

  struct Case {
    std::string path;
    std::string method;
    Events events;
    std::string body;
    // -1 means the length is unknown, as with a chunked body, which carries no Content-Length.
    // HEAD on /fixed still expects 300'000: the header counts though no byte of the body follows.
    long long expectedLength;
  };
  const std::vector<Case> cases = {
      {"/fixed", "GET", {"response 200", "data", "finished"}, big, 300'000},
      {"/chunked", "GET", {"response 200", "data", "finished"}, "one,two,three", -1},
      {"/empty", "GET", {"response 204", "finished"}, "", 0},
      {"/fixed", "HEAD", {"response 200", "finished"}, "", 300'000},
      {"/missing", "GET", {"response 404", "data", "finished"}, "none", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    auto exchange = begin(server_.url(c.path), c.method);
    run(*exchange);
    EXPECT_EQ(exchange->delegate->events, c.events);
    EXPECT_EQ(exchange->delegate->body, c.body);
    EXPECT_EQ(exchange->delegate->response->expectedContentLength(), c.expectedLength);
    EXPECT_EQ(exchange->delegate->response->URL(), server_.url(c.path));
    EXPECT_FALSE(exchange->connection->isRunning());
  }
  auto exchange = begin(server_.url("/chunked"));
  run(*exchange);
  EXPECT_EQ(exchange->delegate->response->textEncodingName(), "gbk");
  EXPECT_EQ(exchange->delegate->response->allHeaderFields()["Transfer-Encoding"], "chunked");
}

// Plugin tests run the loop on the virtual clock: a running transfer keeps the loop from
// counting as idle, so their waits see it end.
TEST_F(NetTest, ARunningTransferKeepsTheLoopBusyUnderTheVirtualClock) {
  RunLoopClock::useVirtual();
  server_.route("/a", Response::text("a"));
  auto exchange = begin(server_.url("/a"));
  exchange->connection->start();
  // Checked before the loop has run at all: if a started transfer did not count as work,
  // runUntilIdle could return at once with no events recorded.
  EXPECT_FALSE(loop().isIdle());
  EXPECT_TRUE(loop().runUntilIdle());
  EXPECT_EQ(exchange->delegate->events, (Events{"response 200", "data", "finished"}));
}

TEST_F(NetTest, SendsMethodHeadersAndBody) {
  server_.route("/echo", Response::text("ok"));
  auto exchange = begin(server_.url("/echo?q=1"), "PUT");
  exchange->connection->setReqBody(std::string(2'000'000, 'b'));
  exchange->connection->setAllHTTPHeaderFields(
      {{"X-One", "1"}, {"Content-Type", "application/json"}, {"X-Number", 5}, {"X-Empty", ""}});
  run(*exchange);
  ASSERT_EQ(exchange->delegate->events, (Events{"response 200", "data", "finished"}));
  const auto request = server_.requests().back();
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.target, "/echo?q=1");
  EXPECT_EQ(request.body.size(), 2'000'000u);
  EXPECT_EQ(request.header("X-One"), "1");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  // A header value that is not a JSON string is dropped, here the number 5, and the request still
  // goes out.
  EXPECT_FALSE(request.hasHeader("X-Number"));
  // An empty value must still be sent. curl removes a header given as "Name:" with nothing after
  // it and needs the form "Name;" to send it empty.
  EXPECT_TRUE(request.hasHeader("X-Empty"));
  // For a large HTTP/1.1 upload such as this 2 MB body curl adds "Expect: 100-continue" by itself
  // and waits for the server's go-ahead, unless it is told not to.
  EXPECT_FALSE(request.hasHeader("Expect"));
}

// 301 and 302 turn POST into GET, 303 turns PUT into GET but leaves HEAD alone, and 307 and 308
// repeat both method and body. The redirect response itself gives no event; the delegate hears of
// the final one.
TEST_F(NetTest, FollowsRedirectsWithTheRightMethod) {
  server_.route("/final", Response::text("landed"));
  struct Case {
    int status;
    std::string method;
    std::string finalMethod;
    bool keepsBody;
  };
  const std::vector<Case> cases = {
      {301, "POST", "GET", false},  {302, "POST", "GET", false}, {303, "PUT", "GET", false},
      {303, "HEAD", "HEAD", false}, {307, "POST", "POST", true}, {308, "PUT", "PUT", true},
      {302, "GET", "GET", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.method);
    server_.route("/move", Response::redirect(c.status, "final"));
    auto exchange = begin(server_.url("/move"), c.method);
    // The body is set for GET and HEAD as well, so the last case shows that a 302 drops it even
    // when the method does not change.
    exchange->connection->setReqBody("payload");
    run(*exchange);
    const Events expected = c.method == "HEAD" ? Events{"response 200", "finished"}
                                               : Events{"response 200", "data", "finished"};
    EXPECT_EQ(exchange->delegate->events, expected);
    EXPECT_EQ(exchange->delegate->response->URL(), server_.url("/final"));
    const auto request = server_.requests().back();
    EXPECT_EQ(request.path, "/final");
    EXPECT_EQ(request.method, c.finalMethod);
    EXPECT_EQ(request.body, c.keepsBody ? "payload" : "");
  }
}

// A refused redirect ends in a single failure with no response event: -1002 for a scheme outside
// HTTP, -1007 for too many hops, -1000 for a target that does not parse, here an address whose
// bracket is not closed.
TEST_F(NetTest, RefusesRedirectsOutOfHttpAndEndlessLoops) {
  server_.route("/ftp", Response::redirect(302, "ftp://127.0.0.1/file"));
  server_.route("/file", Response::redirect(301, "file:///etc/passwd"));
  server_.route("/loop", Response::redirect(302, "/loop"));
  server_.route("/broken", Response::redirect(302, "http://[::1"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/ftp", "failed -1002"},
      {"/file", "failed -1002"},
      {"/loop", "failed -1007"},
      {"/broken", "failed -1000"},
  };
  for (const auto& [path, event] : cases) {
    auto exchange = begin(server_.url(path));
    run(*exchange);
    EXPECT_EQ(exchange->delegate->events, Events{event}) << path;
  }
  // One first request for each of the four cases, plus 20 followed redirects of /loop. So /loop is
  // requested 21 times before the connection gives up.
  EXPECT_EQ(server_.requests().size(), 4u + 20u);
}

TEST_F(NetTest, KeepsCredentialsWithTheirOrigin) {
  LoopbackHttpServer other;
  other.route("/landing", Response::text("elsewhere"));
  server_.route("/same", Response::text("here"));
  server_.route("/away", Response::redirect(302, other.url("/landing")));
  server_.route("/stay", Response::redirect(302, "/same"));

  for (const std::string path : {"/stay", "/away"}) {
    auto exchange = begin(server_.url(path));
    exchange->connection->setUsername("user");
    exchange->connection->setPassword("secret");
    exchange->connection->setAllHTTPHeaderFields({{"X-Trace", "t1"}});
    run(*exchange);
    EXPECT_EQ(exchange->delegate->events.back(), "finished");
  }
  const auto here = server_.requests();
  ASSERT_EQ(here.size(), 3u);  // /stay, /same, /away
  for (const auto& request : here) {
    EXPECT_EQ(request.header("Authorization"), "Basic dXNlcjpzZWNyZXQ=") << request.path;
  }
  const auto there = other.requests();
  ASSERT_EQ(there.size(), 1u);
  EXPECT_FALSE(there[0].hasHeader("Authorization"));
  EXPECT_EQ(there[0].header("X-Trace"), "t1");

  // Authorization and Cookie headers written by the caller follow the same rule as the user name
  // and password: sent to the first origin, left out after the redirect to the other server.
  auto exchange = begin(server_.url("/away"));
  exchange->connection->setAllHTTPHeaderFields(
      {{"Authorization", "Bearer token"}, {"Cookie", "page=1"}});
  run(*exchange);
  EXPECT_EQ(server_.requests().back().header("Authorization"), "Bearer token");
  EXPECT_EQ(server_.requests().back().header("Cookie"), "page=1");
  EXPECT_FALSE(other.requests().back().hasHeader("Authorization"));
  EXPECT_FALSE(other.requests().back().hasHeader("Cookie"));
}

TEST_F(NetTest, TimesOutOnTheTransfersOwnTimer) {
  // The server holds before sending any head and this test does not release it, so the failure has
  // to come from the connection's own limit.
  server_.route("/slow", Response{.body = "late", .hold = LoopbackHttpServer::Hold::beforeHead});
  auto exchange = begin(server_.url("/slow"));
  exchange->connection->setTimeoutInterval(0.2);
  run(*exchange);
  EXPECT_EQ(exchange->delegate->events, Events{"failed -1001"});
}

TEST_F(NetTest, CancelSilencesEverythingAfterIt) {
  Response held;
  held.chunks = {"first", "second"};
  held.hold = LoopbackHttpServer::Hold::afterHead;
  server_.route("/held", held);

  auto exchange = begin(server_.url("/held"));
  exchange->connection->start();
  // Waiting for the first chunk fixes where the cancel falls: the response and one piece of data
  // are already reported, so exactly these two events must remain.
  waitFor([&] { return exchange->delegate->body == "first"; });
  exchange->connection->cancel();
  EXPECT_FALSE(exchange->connection->isRunning());
  server_.release();
  EXPECT_TRUE(loop().runUntilIdle());
  EXPECT_EQ(exchange->delegate->events, (Events{"response 200", "data"}));

  // Cancelled before the network thread has even seen it: nothing at all.
  auto early = begin(server_.url("/held"));
  early->connection->start();
  // Called through the arrow, this is the connection's own method. Calling reset on the Ref
  // itself, as a later test does, drops the reference instead.
  early->connection->reset();
  EXPECT_TRUE(loop().runUntilIdle());
  EXPECT_TRUE(early->delegate->events.empty());

  // A restart abandons the first transfer and reports only the second.
  server_.route("/quick", Response::text("quick"));
  auto again = begin(server_.url("/held"));
  again->connection->start();
  again->connection->setReqUrl(server_.url("/quick"));
  run(*again);
  EXPECT_EQ(again->delegate->events, (Events{"response 200", "data", "finished"}));
  EXPECT_EQ(again->delegate->body, "quick");
  server_.release();
}

// Data deliveries are spaced, but bytes held back do not wait for more bytes or for the end:
// here the server pauses right after a second chunk that follows the first at once.
TEST_F(NetTest, DeliversHeldBackDataWhileTheServerPauses) {
  Response paused;
  paused.chunks = {"first,", "second,", "third"};
  paused.hold = LoopbackHttpServer::Hold::afterHead;
  paused.chunksBeforeHold = 2;
  server_.route("/paused", paused);

  auto exchange = begin(server_.url("/paused"));
  exchange->connection->start();
  waitFor([&] { return exchange->delegate->body == "first,second,"; });
  EXPECT_TRUE(exchange->connection->isRunning());
  // The client can read both chunks before the server reaches its hold; a release before that
  // would be missed and the server would wait for ever.
  waitFor([&] { return server_.heldCount() == 1; });
  server_.release();
  waitFor([&] { return exchange->delegate->done; });
  EXPECT_EQ(exchange->delegate->body, "first,second,third");
  EXPECT_EQ(exchange->delegate->events.back(), "finished");
}

// While the main thread is away, no more than the sink's bound (and one read) waits for it:
// the transfer pauses and the rest waits in the kernel; taking the bytes resumes it, and the
// body arrives whole and in order.
TEST_F(NetTest, HoldsABoundedAmountWhileTheMainThreadIsAway) {
  std::string large(6 * KJNetEventSink::kMostHeld, '\0');
  // The pattern repeats every 23 bytes, which divides no power of two, so a lost block shifts it.
  // Losing 16384 bytes, for example, moves the letters by 8, because 16384 % 23 is 8.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 23);
  server_.route("/large", Response::text(large));
  auto exchange = begin(server_.url("/large"));
  std::vector<std::size_t> sizes;
  exchange->delegate->onData = [&sizes](const std::string& data) { sizes.push_back(data.size()); };
  exchange->connection->start();
  // The loop is not pumped during the sleep, so no delivery reaches the delegate while the network
  // thread goes on receiving.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  waitFor([&] { return exchange->delegate->done; });
  EXPECT_EQ(exchange->delegate->events, (Events{"response 200", "data", "finished"}));
  EXPECT_TRUE(exchange->delegate->body == large);
  ASSERT_FALSE(sizes.empty());
  // curl hands over up to CURL_MAX_WRITE_SIZE bytes per write, so what piled up during the sleep
  // may pass the bound by one such write before the pause takes hold.
  EXPECT_LE(sizes.front(), KJNetEventSink::kMostHeld + CURL_MAX_WRITE_SIZE);
}

TEST_F(NetTest, ReportsTransportFailures) {
  Response truncated = Response::text("only ten b");
  // The head promises 100 bytes but the body has 10. The response and those 10 bytes are reported
  // as usual, and the shortfall shows at the end, as a failure in place of "finished".
  truncated.headers.emplace_back("Content-Length", "100");
  server_.route("/truncated", truncated);
  auto cut = begin(server_.url("/truncated"));
  run(*cut);
  EXPECT_EQ(cut->delegate->events, (Events{"response 200", "data", "failed -1005"}));
  EXPECT_EQ(cut->delegate->error->domain(), "NSURLErrorDomain");

  // The URL is taken while the server still runs. TearDown stops the server again after this test,
  // so stop must allow a second call.
  const std::string closed = server_.url("/");
  server_.stop();
  auto refused = begin(closed);
  run(*refused);
  EXPECT_EQ(refused->delegate->events, Events{"failed -1004"});
}

TEST_F(NetTest, StoresSetCookieAndSendsItBack) {
  Response setter = Response::text("set");
  setter.headers.emplace_back("Set-Cookie", "sid=abc; Path=/");
  setter.headers.emplace_back("Set-Cookie", "theme=dark; Max-Age=3600");
  // This cookie is stored with the others, hence the count of 3, but its path matches neither /hop
  // nor /echo, so those requests go without it.
  setter.headers.emplace_back("Set-Cookie", "scoped=1; Path=/elsewhere");
  server_.route("/set", setter);
  Response hop = Response::redirect(302, "/echo");
  // A cookie set by the redirect response itself must be stored before the next hop is built,
  // since /echo is expected to receive it.
  hop.headers.emplace_back("Set-Cookie", "hop=2");
  server_.route("/hop", hop);
  server_.route("/echo", Response::text("echo"));

  auto first = begin(server_.url("/set"));
  run(*first);
  EXPECT_EQ(cookies()->cookies().size(), 3u);
  auto second = begin(server_.url("/hop"));
  run(*second);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests[0].hasHeader("Cookie"));
  EXPECT_EQ(requests[1].header("Cookie"), "sid=abc; theme=dark");
  EXPECT_EQ(requests[2].header("Cookie"), "sid=abc; theme=dark; hop=2");
}

TEST_F(NetTest, RefusesUnsafeRequestsThroughTheFailurePath) {
  struct Case {
    std::string method;
    std::string url;
    nlohmann::ordered_json headers;
    std::string event;
  };
  const std::string url = server_.url("/x");
  // -1000 covers a malformed method, header name, header value or URL, and -1002 a well-formed URL
  // with another scheme. The NUL case passes the length 3 explicitly, because a plain literal
  // would end after "a".
  const std::vector<Case> cases = {
      {"GE T", url, nlohmann::ordered_json::object(), "failed -1000"},
      {"GET\r\nX: 1", url, nlohmann::ordered_json::object(), "failed -1000"},
      {"", url, nlohmann::ordered_json::object(), "failed -1000"},
      {"GET", url, {{"X Bad", "1"}}, "failed -1000"},
      {"GET", url, {{"X-Split", "a\r\nInjected: 1"}}, "failed -1000"},
      {"GET", url, {{"X-Line", "a\nb"}}, "failed -1000"},
      {"GET", url, {{"X-Nul", std::string("a\0b", 3)}}, "failed -1000"},
      {"GET", url, {{"", "1"}}, "failed -1000"},
      {"GET", "not a url", nlohmann::ordered_json::object(), "failed -1000"},
      {"GET", "file:///etc/passwd", nlohmann::ordered_json::object(), "failed -1002"},
      {"GET", "ftp://127.0.0.1/x", nlohmann::ordered_json::object(), "failed -1002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.url + " " + c.headers.dump());
    auto exchange = begin(c.url, c.method);
    exchange->connection->setAllHTTPHeaderFields(c.headers);
    exchange->connection->start();
    EXPECT_TRUE(exchange->delegate->events.empty());  // never inside start
    waitFor([&] { return exchange->delegate->done; });
    EXPECT_EQ(exchange->delegate->events, Events{c.event});
  }
  EXPECT_TRUE(server_.requests().empty());
}

// An owner that forgets its connection inside the connection's own callback.
class DroppingOwner : public RecordingDelegate {
 public:
  std::map<std::string, Ref<KJNetConnection>> table;
  std::string urlSeenAfterDrop;

  // Erasing the entry drops the last reference the test holds. The raw pointer owns nothing, so
  // reading and then changing the connection through it works only if something else keeps the
  // connection alive until this callback returns.
  void netConnectionFinished(const Ref<KJNetConnection>& connection) override {
    RecordingDelegate::netConnectionFinished(connection);
    KJNetConnection* raw = table["x"].get();
    table.erase("x");
    urlSeenAfterDrop = raw->request().url;
    raw->setReqMethod("GET");
  }
};

TEST_F(NetTest, AConnectionDroppedInItsOwnCallbackLivesUntilItReturns) {
  server_.route("/a", Response::text("a"));
  auto owner = objc_new<DroppingOwner>();
  {
    auto connection = objc_new<KJNetConnection>();
    connection->setDelegate(owner);
    connection->setReqUrl(server_.url("/a"));
    owner->table["x"] = connection;
    connection->start();
  }
  waitFor([&] { return owner->done; });
  EXPECT_TRUE(owner->table.empty());
  EXPECT_EQ(owner->urlSeenAfterDrop, server_.url("/a"));
}

TEST_F(NetTest, ADroppedConnectionOrDelegateEndsQuietly) {
  Response held = Response::text("held");
  held.hold = LoopbackHttpServer::Hold::beforeHead;
  server_.route("/held", held);
  server_.route("/a", Response::text("a"));

  auto delegate = objc_new<RecordingDelegate>();
  auto connection = objc_new<KJNetConnection>();
  connection->setDelegate(delegate);
  connection->setReqUrl(server_.url("/held"));
  connection->start();
  waitFor([&] { return server_.heldCount() == 1; });
  connection.reset();
  server_.release();
  EXPECT_TRUE(loop().runUntilIdle());
  EXPECT_TRUE(delegate->events.empty());

  auto exchange = begin(server_.url("/a"));
  WeakRef<RecordingDelegate> weak = exchange->delegate;
  exchange->delegate.reset();
  EXPECT_TRUE(weak.expired());  // the connection holds its delegate weakly
  exchange->connection->start();
  // run cannot be used here: its predicate reads the delegate, which is gone. The transfer still
  // has to reach its end without one.
  waitFor([&] { return !exchange->connection->isRunning(); });
}

}  // namespace
