/*
 * Checks what window "w" loads, refuses or hands back to the script. SetUp finishes the window's
 * first load before a test begins, so counters registered later see only the test's own loads.
 * call() sends a method through the host and runs the loop to idle; results are then read from the
 * web engine, from notification counts or from callback ids. The network type is static state
 * shared between tests, so it is reset on both sides of each one.
 */
#include <gtest/gtest.h>

#include "host/MVRResourceRuleManager.h"
#include "platform/foundation/DeviceNetwork.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/plugins/ui/NXUIFixture.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

class NXUILoadingTest : public NXUIFixture {
 protected:
  void SetUp() override {
    NXUIFixture::SetUp();
    DeviceNetwork::resetForTesting();
    create("w");
    app().runUntilIdle();
  }
  // The default center outlives the test, so the observers are taken off before the application
  // goes.
  void TearDown() override {
    for (const auto& token : observers_)
      NSNotificationCenter::defaultCenter().removeObserver(token);
    DeviceNetwork::resetForTesting();
    NXUIFixture::TearDown();
  }
  void call(const std::string& method, Json values, const std::string& window = "w") {
    exec("NWindow", method, Json::array({window, std::move(values)}));
    app().runUntilIdle();
  }
  // Counts posts about the current frame of "w" only. The counter is shared with the observer's
  // closure, so it stays valid for as long as either side holds it.
  std::shared_ptr<int> count(const char* name) {
    auto seen = std::make_shared<int>(0);
    observers_.push_back(NSNotificationCenter::defaultCenter().addObserverForName(
        name, frame("w"), [seen](const Ref<NSNotification>&) { ++*seen; }));
    return seen;
  }
  std::string shown() { return frame("w")->webEngine()->webview()->documentText(); }
  std::string url() { return frame("w")->webEngine()->requestURL(); }

  std::vector<Ref<NSObject>> observers_;
};

TEST_F(NXUILoadingTest, LoadDataDecodesWithTheGivenEncodingOrLoadsNothing) {
  struct Case {
    const char* name;
    std::string text;
    Json options;  // null: no options
    std::string shown;
    std::string title;
  };
  // Tags and script text are left out of what is shown, and entities are decoded. Text that cannot
  // be converted loads nothing at all, with no replacement characters: "no-such-set" names no
  // encoding, and the euro sign does not exist in US-ASCII.
  const std::vector<Case> cases{
      {"defaults", "<title>T &amp; U</title><script>x()</script><p>Hi</p><p>there</p>", nullptr,
       "Hi\nthere", "T & U"},
      {"plain text", "<b>as is</b>", {{"mimeType", "text/plain"}}, "<b>as is</b>", ""},
      {"latin-1", "caf\u00e9", {{"encoding", "iso-8859-1"}}, "caf\u00e9", ""},
      {"unknown encoding", "x", {{"encoding", "no-such-set"}}, "", ""},
      {"euro in us-ascii", "\u20ac", {{"encoding", "us-ascii"}}, "", ""},
  };
  for (const Case& c : cases) {
    // The web view is rebuilt for each case, so an empty result cannot be confused with a page
    // left by the case before.
    frame("w")->rebulidWebViewWithOptions(nullptr);
    Json values = Json::array({c.text});
    if (!c.options.is_null()) values.push_back(c.options);
    call("loadData", values);
    EXPECT_EQ(shown(), c.shown) << c.name;
    EXPECT_EQ(frame("w")->docTitle(), c.title) << c.name;
  }
  call("loadData", Json::array({"<p>b</p>", {{"baseURL", "https://evil.example/"}}}));
  EXPECT_EQ(url(), "about:blank") << "a remote base URL is dropped";
}

TEST_F(NXUILoadingTest, HistoryMovesBackAndForwardAlsoFromThePage) {
  const std::string a = writePage("a.html", "<title>A</title>");
  const std::string b = writePage("b.html", "<title>B</title>");
  call("load", Json::array({"a.html", "file:///x/_www/main.html"}));
  EXPECT_EQ(url(), "file:///x/_www/a.html") << "relative to the caller's folder";
  call("load", Json::array({a}));
  call("load", Json::array({b, nullptr, "not headers"}));
  EXPECT_EQ(frame("w")->docTitle(), "B");
  call("canBack", Json::array({"back"}));
  // Asked at the newest entry, this answers 0; the same question after the step back answers 1.
  // Both answers collect under "fwd" in that order.
  call("canForward", Json::array({"fwd"}));
  call("back", Json::array());
  EXPECT_EQ(url(), a);
  EXPECT_EQ(frame("w")->docTitle(), "A");
  call("canForward", Json::array({"fwd"}));
  EXPECT_EQ(results("back")[0]["message"], 1);
  EXPECT_EQ(results("fwd")[0]["message"], 0);
  EXPECT_EQ(results("fwd")[1]["message"], 1);
  // A move made by the page's own script works on the same history as the back and forward calls,
  // so it returns to `b`.
  frame("w")->webEngine()->evaluateJavaScript_completionHandler("history.forward()", nullptr);
  app().runUntilIdle();
  EXPECT_EQ(url(), b);
  frame("w")->webEngine()->evaluateJavaScript_completionHandler("location.href = 'a.html'",
                                                                nullptr);
  app().runUntilIdle();
  EXPECT_EQ(url(), a);
  EXPECT_FALSE(frame("w")->webEngine()->canGoForward()) << "a new entry drops those ahead";
  call("canBack", Json::array({42}));
  EXPECT_EQ(results("back").size(), 1u) << "no answer without a callback id";
}

TEST_F(NXUILoadingTest, PagesOutsideTheRootsOrOfOtherSchemesFail) {
  auto failed = count(MVRCoreAppFrameLoadFailedNotificationKey);
  auto loaded = count(MVRCoreAppFrameDidLoadNotificationKey);
  // Each address fails exactly once and none reports a finished load. about:blank afterwards shows
  // that an address without a file can still load.
  for (const char* address :
       {"file:///etc/hostname", "ftp://example.com/", "javascript:alert(1)", "missing.html"})
    call("load", Json::array({address}));
  EXPECT_EQ(*failed, 4);
  EXPECT_EQ(*loaded, 0);
  call("load", Json::array({"about:blank"}));
  EXPECT_EQ(*loaded, 1);
}

TEST_F(NXUILoadingTest, ReloadWithoutNetworkReloadsFilesAndFailsWebPages) {
  LoopbackHttpServer server;
  // The byte 0xE9 is an e with an acute accent in ISO-8859-1. The meta tag names another charset
  // on purpose, so the right title proves that the HTTP header was used.
  server.route("/p", LoopbackHttpServer::Response::text(
                         "<meta charset=\"x\"><title>Caf\xe9</title><p>Hello</p>",
                         "text/html; charset=ISO-8859-1"));
  exec("NWindow", "addEventListener", Json::array({"w", Json::array({"failed"})}));
  auto failed = count(MVRCoreAppFrameLoadFailedNotificationKey);
  auto loads = count(MVRCoreAppFrameWillLoadNotificationKey);
  call("load", Json::array({server.url("/p"), nullptr, {{"X-Test", "1"}}}));
  EXPECT_EQ(frame("w")->docTitle(), "Caf\u00e9") << "the header's charset wins";
  EXPECT_EQ(shown(), "Hello");
  EXPECT_EQ(server.requests().back().header("X-Test"), "1");
  DeviceNetwork::setType("none");
  // Without a network the reload fails before a load is announced: the failure count becomes 1 and
  // the load count stays 1. The file page then adds a load and a reload, which makes 3.
  call("reload", Json::array());
  EXPECT_EQ(*failed, 1);
  EXPECT_EQ(*loads, 1);
  ASSERT_FALSE(results("cb").empty());
  EXPECT_EQ(results("cb").back()["message"]["evt"], "failed");
  call("load", Json::array({"_www/page.html"}));
  call("reload", Json::array());
  EXPECT_EQ(*loads, 3) << "a file page reloads without a network";
  EXPECT_EQ(*failed, 1);
  call("load", Json::array({server.url("/p")}));
  EXPECT_EQ(*failed, 2) << "no network, no web page";
}

TEST_F(NXUILoadingTest, OverriddenURLsArePostedToTheLastRegistrationNotLoaded) {
  frame("w")->webEngine()->setScriptLimits({2'000'000, std::size_t{8} << 20});
  call("overrideUrlLoading", Json::array({{{"match", "\\.pdf$"}}, "first"}));
  // The same pattern registered again replaces the callback id, so the one match below is posted
  // to "second" alone.
  call("overrideUrlLoading", Json::array({{{"match", "\\.pdf$"}}, "second"}));
  const std::string before = url();
  call("load", Json::array({"doc.pdf"}));
  EXPECT_EQ(url(), before);
  EXPECT_TRUE(results("first").empty());
  ASSERT_EQ(results("second").size(), 1u);
  EXPECT_TRUE(results("second")[0]["message"]["url"].get<std::string>().ends_with("/doc.pdf"));
  EXPECT_EQ(results("second")[0]["keepCallback"], true);
  // Nested repeats over 64 letters and a final "!" make a backtracking matcher try an exponential
  // number of splits. The script limits set at the start have to end that search, and the result
  // counts as no match.
  call("overrideUrlLoading", Json::array({{{"match", "^(a+)+$"}}, "second"}));
  call("load", Json::array({std::string(64, 'a') + "!"}));
  EXPECT_EQ(results("second").size(), 1u) << "a runaway pattern matches nothing";
}

TEST_F(NXUILoadingTest, RulesTestValuesAndPreloadScriptsAreKept) {
  call("overrideResourceRequest", Json::array({Json::array({{{"match", "x"}}})}));
  EXPECT_EQ(app().context()->overrideResourceRuleManager()->rulesForWebviewKey("w"),
            Json::array({{{"match", "x"}}}));
  call("test", Json::array({{{"k", 1}}}));
  EXPECT_EQ(frame("w")->testValue(), Json({{"k", 1}}));
  writePage("pre.js", "document.title = 'from preload';");
  frame("w")->setPreloadJsFile("_www/pre.js");
  // This path is not taken as a preload script, which is why the engine ends up with a single one.
  frame("w")->appendPreloadJsFile("/etc/hostname");
  // The title goes from "T" to the preload script's text. Had the page's script run, "page" could
  // have shown up instead.
  writePage("s.html", "<title>T</title><script>document.title='page'</script>");
  call("load", Json::array({"s.html"}));
  EXPECT_EQ(frame("w")->docTitle(), "from preload") << "page scripts do not run";
  EXPECT_EQ(frame("w")->webEngine()->preloadScripts().size(), 1u);
}

}  // namespace
