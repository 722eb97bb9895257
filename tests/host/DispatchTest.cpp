/*
 * Exercises the path from a page call to a plugin method and back, using a small plugin registered
 * under the feature "Echo". Asynchronous calls are judged by the results in the frame's
 * transcript, synchronous ones by the returned JSON text. Other tests cover the exact
 * serialisation of results, the background and main-thread runners, the record of system events,
 * and a window listener that works without transcripts.
 */
#include <gtest/gtest.h>

#include <thread>

#include "host/MVRCore.h"
#include "host/NXPlugin.h"
#include "platform/objc/ClassBuilder.h"
#include "tests/harness/TestApp.h"

namespace {
// Both counters outlive a single test, so a test resets the one and measures the other against a
// starting value.
int g_closeHooks = 0;
int g_alive = 0;
}  // namespace

// Counts its live instances through its constructor and destructor, which shows when the host
// creates and releases plugins.
class TestEcho : public NXPlugin {
  OBJC_CLASS(TestEcho, NXPlugin);
  TestEcho() { ++g_alive; }
  ~TestEcho() override { --g_alive; }

  // Argument 0 is the callback id and argument 1 the message sent back unchanged.
  void echo(Ref<NXMethod> method) {
    toSucessCallback_withJSON(method->getArgumentAtIndex(0).get<std::string>(),
                              method->getArgumentAtIndex(1));
  }
  std::string twice(Ref<NXMethod> method) {
    // The answer is JSON text, so 21 comes back as the string "42".
    return resultWithInt(2 * method->getArgumentAtIndex(0).get<long>());
  }
  void fromWorker(Ref<NXMethod> method) {
    std::string callbackId = method->getArgumentAtIndex(0).get<std::string>();
    // The block holds a shared reference, so the plugin outlives the worker's use of it even if
    // its frame closes first.
    auto self = std::static_pointer_cast<TestEcho>(shared_from_this());
    MVRCore::runInBackgroud([self, callbackId] { self->toErrorCallback_withCode(callbackId, -4); });
  }
  // Answers on a fixed id of its own, so a result under "leak" proves that this body ran.
  void secret(Ref<NXMethod> method) { toSucessCallback_withJSON("leak", method->arguments()); }
  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>&) override { ++g_closeHooks; }
};

// Methods added with action can be called from a page. The one added with method is known to the
// class but must stay out of a page's reach, which the refusal test relies on.
OBJC_IMPLEMENT(TestEcho) {
  builder.action<&TestEcho::echo>("echo:")
      .action<&TestEcho::twice>("twice:")
      .action<&TestEcho::fromWorker>("fromWorker:")
      .method<&TestEcho::secret>("secret:");
}

namespace {

using Json = nlohmann::ordered_json;

TestApp makeApp() {
  // TestApp can't be copied, so it is built directly in the caller's variable. "Broken" maps to a
  // class name that has no implementation, to test a feature that is configured but can't be
  // created.
  return TestApp(Json{{"Echo", "TestEcho"}, {"Broken", "NoSuchClass"}});
}

TEST(HostDispatch, AsyncAndSyncCallsReachRegisteredActions) {
  TestApp app = makeApp();
  // The outer braces make the array ["cb1", {"a":1}], while the inner pair becomes an object
  // because its first element is a string.
  app.call("Echo.echo", Json{"cb1", Json{{"a", 1}}});
  EXPECT_EQ(app.results("cb1"),
            Json::parse(R"([{"status":1,"message":{"a":1},"keepCallback":false}])"));
  EXPECT_EQ(app.callSync("Echo.twice", Json{21}), "42");
  // The transcript holds the synchronous value as the number 42, not as the text the caller
  // received.
  EXPECT_EQ(app.transcript().back(), Json::parse(R"({"sync":"Echo.twice","value":42})"));
}

TEST(HostDispatch, AnswersFromWorkersArriveOnTheMainThread) {
  TestApp app = makeApp();
  // The worker only posts its error; call() drains the loop, so the answer is delivered before
  // results() reads it. The plugin passes just the code -4, and the message text is added on the
  // way.
  app.call("Echo.fromWorker", Json{"cb"});
  EXPECT_EQ(
      app.results("cb"),
      Json::parse(
          R"([{"status":2,"message":{"code":-4,"message":"File missing or nothing to process"},"keepCallback":false}])"));
}

TEST(HostDispatch, RefusesWhatPagesMayNotReach) {
  TestApp app = makeApp();
  struct Case {
    // The cases cover a method not registered as an action, an inherited hook, initialisers, an
    // unknown action, a class that can't be found and a feature that isn't configured.
    const char* call;
  } cases[] = {{"Echo.secret"},
               {"Echo.onAppFrameWillClose"},
               {"Echo.init"},
               {"Echo.noSuchAction"},
               {"Broken.echo"},
               {"Missing.echo"},
               {"Echo.initWithWebView:withAppContxt"}};
  // Each refused call must answer with status 2 when asynchronous and "null" when synchronous. The
  // callback id is the same for every case, so back() picks the latest answer.
  for (const auto& c : cases) {
    app.call(c.call, Json{"cb"});
    EXPECT_EQ(app.results("cb").back()["status"], 2) << c.call;
    EXPECT_EQ(app.results("leak"), Json::array()) << c.call;
    EXPECT_EQ(app.callSync(c.call, Json{"cb"}), "null") << c.call;
  }
  // Missing arguments never crash: an absent callback id simply gets no answer.
  app.call("Echo.noSuchAction", Json::array());
  // A first argument that is a number can't serve as a callback id either.
  app.call("Echo.noSuchAction", Json{42});
}

TEST(HostDispatch, OnePluginPerFrameAndFeatureReleasedWhenItsFrameCloses) {
  TestApp app = makeApp();
  // Plugins are counted from here, so instances left by other tests don't matter.
  int before = g_alive;
  g_closeHooks = 0;
  app.call("Echo.echo", Json{"a", 1}, "one");
  app.call("Echo.echo", Json{"b", 2}, "one");
  app.call("Echo.echo", Json{"c", 3}, "two");
  // Three calls make two plugins: both calls in "one" share an instance, and "two" gets its own.
  EXPECT_EQ(g_alive - before, 2);

  app.closeFrame("one");
  EXPECT_EQ(g_closeHooks, 2);  // every live plugin hears of the close
  EXPECT_EQ(g_alive - before, 1);
  EXPECT_EQ(app.context()->appWindow()->getFrameByID("one"), nullptr);
}

TEST(HostResult, SerialisesExactly) {
  auto ok =
      MVRPluginResult::resultWithStatus_messageAsDictionary(MVRCommandStatus::OK, Json{{"x", 1.5}});
  EXPECT_EQ(ok->toJSONString(), R"({"status":1,"message":{"x":1.5},"keepCallback":false})");
  auto kept = MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus::OK, -1);
  // The flag is off by default, as the first result shows, and is written out in both states.
  kept->setKeepCallback(true);
  EXPECT_EQ(kept->toJSONString(), R"({"status":1,"message":-1,"keepCallback":true})");
  EXPECT_EQ(MVRPluginResult::resultWithStatus_messageAsString(MVRCommandStatus::ERROR, "a\"b")
                ->toJSONString(),
            R"({"status":2,"message":"a\"b","keepCallback":false})");
  EXPECT_EQ(MVRPluginResult::resultWithStatus_messageToErrorObject_withMessage(
                MVRCommandStatus::ERROR, -3, "no")
                ->toJSONString(),
            R"({"status":2,"message":{"code":-3,"message":"no"},"keepCallback":false})");
  EXPECT_EQ(MVRPluginResult::resultWithStatus_messageAsArray(MVRCommandStatus::OK, Json{1, "x"})
                ->toJSONString(),
            R"({"status":1,"message":[1,"x"],"keepCallback":false})");
  // The result is a quoted JSON literal: the newline becomes a backslash and an n, while é stays
  // as its UTF-8 bytes.
  EXPECT_EQ(NXPlugin::resultWithString("é\n"), "\"é\\n\"");
  // Line and paragraph separators would end a string literal in the page's script; an
  // ellipsis shares their first two bytes and stays.
  EXPECT_EQ(NXPlugin::resultWithString("a\u2028\u2029b…\u2028"), R"("a\u2028\u2029b…\u2028")");
  // Objects and arrays carry them escaped too, in keys and nested values alike.
  EXPECT_EQ(NXPlugin::resultWithJSON(Json{{"k\u2029", {"a\u2028…"}}}),
            R"({"k\u2029":["a\u2028…"]})");
  EXPECT_EQ(NXPlugin::resultWithArray(Json{"\u2028", 1}), R"(["\u2028",1])");
  EXPECT_EQ(NXPlugin::resultWithBool(false), "false");
  // The nested braces make the object {"k":1}, not an array, and anything but an array is answered
  // as an empty one.
  EXPECT_EQ(NXPlugin::resultWithArray(Json{{"k", 1}}), "[]");
}

TEST(HostRunners, BackgroundRunsInOrderAndSyncToMainNeverDeadlocks) {
  TestApp app;
  std::vector<int> order;
  std::mutex lock;
  for (int i = 0; i < 20; ++i) {
    // The index is captured by value because the loop variable changes before the block runs. The
    // mutex guards the vector against concurrent access from worker threads.
    MVRCore::runInBackgroud([&, i] {
      std::lock_guard guard(lock);
      order.push_back(i);
    });
  }
  bool ranInline = false;
  // The caller is already on the main thread, so the block must run at once; waiting for the loop
  // here would block the very thread that runs it.
  MVRCore::syncRunInMainThread([&] { ranInline = true; });
  EXPECT_TRUE(ranInline);

  std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id seen;
  // From a worker the block has to wait for the main loop, which runs in runUntilIdle below. The
  // recorded thread id shows where it ran.
  MVRCore::runInBackgroudConcurrent(
      [&] { MVRCore::syncRunInMainThread([&] { seen = std::this_thread::get_id(); }); });
  app.runUntilIdle();
  EXPECT_EQ(seen, mainThread);
  // Twenty blocks queued in turn must give 0 to 19 without a gap or a swap.
  std::vector<int> expected(20);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
}

TEST(HostEngine, RecordsSystemEventsInOrder) {
  TestApp app;
  auto core = MVRCore::Instance();
  // The class form and the instance form write to the same record. Only the last two entries are
  // compared, since the core may have recorded others before.
  MVRCore::handleSysEvent_withObject_class(2, nullptr);
  core->handleSysEvent_withObject(11, nullptr);
  auto events = core->sysEvents();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].first, 2);
  EXPECT_EQ(events.back().first, 11);
}

}  // namespace

namespace {
TEST(HostDispatch, ListeningWindowsNeedNotKeepAnswers) {
  TestApp app = makeApp();
  std::vector<Json> heard;
  app.context()->appWindow()->setListener(
      [&](const Ref<MVRCoreAppFrame>& frame, const Json& entry) {
        heard.push_back(Json{{"frame", frame->frameID()}, {"entry", entry}});
      });
  // The listener still gets the entry when transcripts are off, so the answer is seen exactly once
  // and the frame's own transcript stays empty.
  app.context()->appWindow()->setKeepsTranscripts(false);
  app.call("Echo.echo", Json{"cb", 1}, "later");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0]["frame"], "later");
  EXPECT_EQ(heard[0]["entry"]["callbackId"], "cb");
  EXPECT_EQ(app.transcript("later"), Json::array());
}
}  // namespace
