/*
 * Checks calls and messages between windows and a page that runs its script on a thread of its
 * own. SetUp installs the script functions that the host calls, and a test swaps `answer` to
 * choose what a module call returns or to read back the stored messages. Calls go through the
 * plugin and come back as JSON text, with "null" standing for failures too. Both directions of
 * waiting between the script thread and the main thread are covered.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/WXSDKInstance.h"
#include "tests/plugins/ui/NXUIFixture.h"

namespace {

// Frame "np" shows a native-rendered page whose script keeps the messages it is handed and
// answers module calls with what `answer(payload)` gives.
class NXUINativePageTest : public NXUIFixture {
 protected:
  void SetUp() override {
    NXUIFixture::SetUp();
    page_ = WXSDKInstance::make(app().frame("np"));
    frame("np")->setWeexInstance(page_);
    run("var messages = []; var answer = function (p) { return p; };"
        "function nativeModuleCall(p) { return answer(p); }"
        "function nativeMessage(m, origin) { messages.push([m, origin]); }");
  }
  void TearDown() override {
    // Drops the fixture's own reference before the application is taken down.
    page_ = nullptr;
    NXUIFixture::TearDown();
  }
  void run(const std::string& script) {
    page_->runScript(script, nullptr);
    app().runUntilIdle();
  }
  // The calling window appears twice: as the window the method is addressed to and as the page
  // that makes the call.
  std::string callModule(Json values, const std::string& caller = "main") {
    return sync("__callNativeModuleSync", Json::array({caller, std::move(values)}), caller);
  }

  Ref<WXSDKInstance> page_;
};

TEST_F(NXUINativePageTest, ModuleCallsReachThePageAndAnswerTyped) {
  EXPECT_EQ(callModule(Json::array({{{"k", 1}}, "np"})),
            R"({"targetId":")" + page_->instanceId() + R"(","data":{"k":1},"originId":"main"})")
      << "the payload names the page, the data and the calling window";
  struct Case {
    const char* answer;
    const char* typed;
  };
  const std::vector<Case> cases{
      {"'a'", "\"a\""},
      {"7", "7"},
      {"1099511627776", "1099511627776"},  // 2^40 is no 32-bit number
      {"2.5", "2.5"},
      {"true", "true"},
      {"[1, 'x']", "[1,\"x\"]"},
      {"({a: null})", "{\"a\":null}"},
      {"undefined", "null"},
      {"null", "null"},
      {"(function () { throw new Error('no'); })()", "null"},
  };
  for (const Case& c : cases) {
    // nativeModuleCall looks up `answer` at the moment of the call, so replacing the variable is
    // enough to change the result.
    run(std::string("answer = function () { return ") + c.answer + "; };");
    EXPECT_EQ(callModule(Json::array({0, "np"})), c.typed) << c.answer;
  }
  run("nativeModuleCall = undefined;");
  EXPECT_EQ(callModule(Json::array({0, "np"})), "null") << "a page without the function";
}

TEST_F(NXUINativePageTest, TargetsAreTheNamedWindowTheCallerOrTheLaunchWindow) {
  create("w");
  app().runUntilIdle();
  EXPECT_EQ(callModule(Json::array({1})), "null") << "fewer than two values";
  EXPECT_EQ(callModule(Json::array({1, "w"})), "null") << "a web page has no instance";
  EXPECT_EQ(callModule(Json::array({1, "nobody"})), "null") << "the launch window, a web page";
  EXPECT_EQ(sync("__callNativeModuleSync", Json::array({"np"})), "null");
  run("answer = function (p) { return p.data; };");
  EXPECT_EQ(callModule(Json::array({"self", ""}), "np"), "\"self\"")
      << "no name: the calling window";
  // The launch window now has an instance, so the fallback for "nobody" succeeds where the same
  // name gave "null" above.
  frame("main")->setWeexInstance(page_);
  EXPECT_EQ(callModule(Json::array({"launch", "nobody"}), "w"), "\"launch\"")
      << "an unknown name falls back to the launch window";
  frame("main")->setWeexInstance(nullptr);
}

TEST_F(NXUINativePageTest, MessagesArriveInOrderWithTheSendersName) {
  create("w");
  app().runUntilIdle();
  exec("NWindow", "postMessageToOrvoNView", Json::array({"w", Json::array({"one", "np"})}), "w");
  exec("NWindow", "postMessageToOrvoNView", Json::array({"main", Json::array({{{"n", 2}}, "np"})}));
  // This message and the next are dropped: "w" is a web page and cannot receive it, and the last
  // call has no argument array.
  exec("NWindow", "postMessageToOrvoNView", Json::array({"main", Json::array({"lost", "w"})}));
  exec("NWindow", "postMessageToOrvoNView", Json::array({"main"}));
  app().runUntilIdle();
  run("answer = function () { return messages; };");
  EXPECT_EQ(callModule(Json::array({0, "np"})), R"([["one",""],[{"n":2},"main"]])")
      << "the origin is the sender's name; w has none";
}

TEST_F(NXUINativePageTest, PageCallsFromTheScriptThreadMayWaitForTheMainThread) {
  create("w");
  app().runUntilIdle();
  // Set on the script thread after both strings are written and read by the main thread. Seeing
  // true therefore also makes the strings ready to read.
  std::atomic<bool> done = false;
  std::string answer;
  std::string self;
  NXUI& plugin = ui("np");
  page_->perform([&] {
    // evalJSSync on a web page needs the main thread while the script thread waits for the answer.
    // The loop below must keep running the application; a plain wait there would block both
    // threads.
    answer = plugin.syncExecMethod(NXMethod::make(
        Json::array({"NWindow", "evalJSSync", Json::array({"w", Json::array({"'Two' + '!'"})})}),
        "np"));
    // This call targets the page whose thread it is already on. Queuing it there and waiting would
    // never end, so it has to run in place.
    self = plugin.syncExecMethod(NXMethod::make(
        Json::array({"NWindow", "__callNativeModuleSync", Json::array({"np", Json::array({5})})}),
        "np"));
    done = true;
  });
  while (!done) {
    app().advance(0.001);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(answer, "\"Two!\"");
  EXPECT_EQ(self.substr(0, 12), R"({"targetId":)") << "a call into its own page runs inline";
}

TEST_F(NXUINativePageTest, AClosedPageAnswersNothingAndRunsNothing) {
  app().closeFrame("np");
  // The time limit shows that a call to a closed page returns at once and does not sit out a long
  // wait.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(callModule(Json::array({0, "np"})), "null");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_FALSE(page_->perform([] {}));
}

}  // namespace
