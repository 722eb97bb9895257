/*
 * Gives the network tests a delegate that records callbacks and a fixture that owns a loopback
 * server and drives the main run loop. begin prepares an exchange, run starts it, and waitFor
 * pumps the loop so that callbacks can arrive on the test's own thread. The loop and the cookie
 * storage are shared by the whole process, so the fixture resets both before and after each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/net/KJNetConnection.h"
#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "tests/support/LoopbackHttpServer.h"

// Records what a connection reports, as a list of events: "response 200", "data", "finished",
// "failed -1001".
class RecordingDelegate : public NSObject, public KJNetConnectionDelegate {
 public:
  void netConnection_didReceiveResponse(const Ref<KJNetConnection>&,
                                        const Ref<NSHTTPURLResponse>& response) override {
    this->response = response;
    record("response " + std::to_string(response->statusCode()));
  }
  void netConnection_didReceiveData(const Ref<KJNetConnection>&, const std::string& data) override {
    body += data;
    if (onData) onData(data);
    // How many deliveries a body takes depends on timing, so a run of them becomes one "data"
    // entry and event lists stay comparable. chunks still counts each one.
    if (events.empty() || events.back() != "data") record("data");
    ++chunks;
  }
  void netConnectionFinished(const Ref<KJNetConnection>&) override {
    done = true;
    record("finished");
  }
  void netConnection_didFailWithError(const Ref<KJNetConnection>&,
                                      const Ref<NSError>& error) override {
    this->error = error;
    done = true;
    record("failed " + std::to_string(error->code()));
  }

  std::vector<std::string> events;
  Ref<NSHTTPURLResponse> response;
  Ref<NSError> error;
  std::string body;
  int chunks = 0;
  bool done = false;
  std::function<void(const std::string&)> onData;

 private:
  void record(const std::string& event) { events.push_back(event); }
};

// Real clock: transfers and curl's time-outs run in real time; waits pump the main run loop.
class NetTest : public testing::Test {
 protected:
  void SetUp() override {
    loop().resetForTesting();
    loop().bindToCurrentThread();
    cookies()->deleteAllCookies();
  }
  void TearDown() override {
    // The server stops first, so a transfer it was still holding can end. Otherwise that transfer
    // would keep the loop busy and runUntilIdle could not succeed.
    server_.stop();
    EXPECT_TRUE(loop().runUntilIdle());
    loop().resetForTesting();
    cookies()->deleteAllCookies();
  }

  static NSRunLoop& loop() { return NSRunLoop::main(); }
  static Ref<NSHTTPCookieStorage> cookies() {
    return NSHTTPCookieStorage::sharedHTTPCookieStorage();
  }

  struct Exchange {
    Ref<KJNetConnection> connection = objc_new<KJNetConnection>();
    Ref<RecordingDelegate> delegate = objc_new<RecordingDelegate>();
    Exchange() { connection->setDelegate(delegate); }
  };

  // Only sets the URL and method. Nothing is sent until start, so callers can still add headers, a
  // body or a time-out.
  std::unique_ptr<Exchange> begin(const std::string& url, const std::string& method = "GET") {
    auto exchange = std::make_unique<Exchange>();
    exchange->connection->setReqUrl(url);
    exchange->connection->setReqMethod(method);
    return exchange;
  }
  // Starts and pumps the main run loop until the final event (10 s at most).
  void run(Exchange& exchange) {
    exchange.connection->start();
    waitFor([&] { return exchange.delegate->done; });
  }
  // ASSERT_TRUE returns from this helper alone: after a time-out the failure is recorded, but the
  // calling test carries on with its next line.
  void waitFor(const std::function<bool()>& predicate) {
    ASSERT_TRUE(loop().runUntil(predicate, 10));
  }

  LoopbackHttpServer server_;
};
