/*
 * Exercises the script engine behind a web frame: how results and errors are converted, on which
 * turn and thread completions run, what a page can reach, and how step and memory limits stop a
 * script. Most tests go through evaluate(), which queues a script on a frame's engine, drains the
 * run loop and returns the recorded Answer. Tests about timing call the engine directly and
 * inspect state between turns. Global variables persist from one evaluation to the next in the
 * same frame until a page commit or a content crash replaces the context.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/MVRCoreAppFrame.h"
#include "host/MVRScriptLine.h"
#include "host/MVRWebEngine.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSThread.h"
#include "tests/harness/TestApp.h"

namespace {
using Json = nlohmann::ordered_json;

struct Answer {
  int calls = 0;
  bool onMainThread = false;
  std::optional<Json> value;
  std::optional<std::string> error;
};

class WebEngineTest : public testing::Test {
 protected:
  Ref<MVRWebEngine> engine(const std::string& frameID = "main") {
    return app_.frame(frameID)->webEngine();
  }

  // The completion keeps a reference to the caller's Answer, so that Answer has to stay in scope
  // until the run loop has delivered the call. Counting calls lets a test tell a missing
  // completion from a repeated one.
  static MVRWebEngine::Completion into(Answer& answer) {
    return [&answer](const std::optional<Json>& value, const std::optional<std::string>& error) {
      ++answer.calls;
      answer.onMainThread = NSThread::isMainThread();
      answer.value = value;
      answer.error = error;
    };
  }

  Answer evaluate(const std::string& script, const std::string& frameID = "main") {
    Answer answer;
    engine(frameID)->evaluateJavaScript_completionHandler(script, into(answer));
    // Draining before the return is what makes the local Answer usable: the completion has run by
    // the time the copy is handed back.
    app_.runUntilIdle();
    return answer;
  }

  // Goes through fromSettings(), as configured limits would, and applies to the engine of the main
  // frame; other frames keep theirs.
  void limit(std::uint64_t steps, double megabytes) {
    engine()->setScriptLimits(
        MVRScriptContext::Limits::fromSettings(Json{{"steps", steps}, {"megabytes", megabytes}}));
  }

  TestApp app_;
};

TEST_F(WebEngineTest, ValuesComeBackAsJsonAndWhatJsonCannotCarryAsNothing) {
  const struct {
    const char* script;
    std::optional<Json> value;
  } cases[] = {
      {"3", Json(3)},
      {"'a'", Json("a")},
      {"[1, 2]", Json::array({1, 2})},
      {"({k: 1})", Json{{"k", 1}}},
      {"6 * 7; null", Json(nullptr)},
      {"var x = {a: [true, 1.5]}; x", Json{{"a", {true, 1.5}}}},
      {"'\\u00e9\\ud83d\\ude00'", Json("\u00e9\U0001F600")},
      {"'\\ud800x'", Json("\uFFFDx")},
      {"undefined", std::nullopt},
      {"(function () {})", std::nullopt},
      {"var o = {}; o.self = o; o", std::nullopt},
      {"({toJSON: function () { throw new Error('no'); }})", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& each : cases) {
    Answer answer = evaluate(each.script);
    EXPECT_EQ(answer.calls, 1) << each.script;
    EXPECT_EQ(answer.value, each.value) << each.script;
    EXPECT_FALSE(answer.error) << each.script << ": " << answer.error.value_or("");
  }
}

TEST_F(WebEngineTest, ErrorsComeBackAsTheirTextAndGoToStandardError) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"throw new Error('boom')", "Error: boom"},
      {"throw 'plain'", "plain"},
      {"1 +", "SyntaxError"},
      {"missing.name", "ReferenceError"},
      {"throw {toString: function () { return 'custom'; }}", "custom"},
  };
  for (const auto& each : cases) {
    testing::internal::CaptureStderr();
    Answer answer = evaluate(each.script);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer.calls, 1) << each.script;
    EXPECT_FALSE(answer.value) << each.script;
    ASSERT_TRUE(answer.error) << each.script;
    // The table holds a fragment of the expected text, because the wording after names such as
    // SyntaxError belongs to the script engine. The log must then contain the complete error that
    // the completion received.
    EXPECT_NE(answer.error->find(each.error), std::string::npos) << *answer.error;
    EXPECT_NE(logged.find(*answer.error), std::string::npos) << logged;
  }
}

TEST_F(WebEngineTest, TheCompletionRunsOnceOnALaterMainTurnWhoeverAsks) {
  Answer fromMain;
  engine()->evaluateJavaScript_completionHandler("1", into(fromMain));
  EXPECT_EQ(fromMain.calls, 0);
  Answer fromWorker;
  // The engine is fetched on the main thread, so the worker does nothing but make the request.
  auto asking = engine();
  std::thread worker([&] { asking->evaluateJavaScript_completionHandler("2", into(fromWorker)); });
  // Joining first guarantees that the worker's request is queued before the loop is drained;
  // otherwise the loop could go idle too early.
  worker.join();
  app_.runUntilIdle();
  EXPECT_EQ(fromMain.calls, 1);
  EXPECT_EQ(fromWorker.calls, 1);
  EXPECT_TRUE(fromWorker.onMainThread);
  EXPECT_EQ(fromWorker.value, Json(2));
}

TEST_F(WebEngineTest, NativeScriptsAreRecordedAndThePagesOwnAreNot) {
  engine()->evaluateJavaScript_completionHandler("1 + 1", nullptr);
  engine()->runPageScript("2 + 2", nullptr);
  app_.frame()->webEngine()->webview()->evaluateJavaScript("3 + 3");
  app_.runUntilIdle();
  // Scripts sent through the engine's evaluate call and through the webview are both recorded, in
  // order. The one given to runPageScript() is missing from the transcript.
  EXPECT_EQ(app_.transcript(), Json::array({{{"script", "1 + 1"}}, {{"script", "3 + 3"}}}));
}

TEST_F(WebEngineTest, AClosedFrameAnswersWithAnErrorAndRunsNothing) {
  // This reference keeps the engine alive after its frame has closed, so the request reaches an
  // engine without a frame.
  auto kept = engine("gone");
  app_.closeFrame("gone");
  Answer answer;
  kept->runPageScript("document.title = 'x'", into(answer));
  app_.runUntilIdle();
  EXPECT_EQ(answer.calls, 1);
  EXPECT_TRUE(answer.error);
}

TEST_F(WebEngineTest, DocumentTitleSetsTheFrameTitleAndNotifiesOnTheNextTurn) {
  auto frame = app_.frame();
  std::vector<std::string> heard;
  frame->setTitleChangeHook([&] { heard.push_back(frame->docTitle()); });
  Answer inside;
  // The hook must not have run while the script was still going.
  engine()->runPageScript(
      "document.title = 'One'; var seen = document.title; document.title = 7; seen", nullptr);
  engine()->runPageScript("document.title", into(inside));
  // One turn is enough to run the queued scripts but not the title hooks. The title therefore
  // already reads 7, converted to a string, while nothing has been heard yet.
  NSRunLoop::main().runOnce();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(frame->docTitle(), "7");
  app_.runUntilIdle();
  EXPECT_EQ(inside.value, Json("7"));
  // The two assignments cause two notifications, and the hook reads the title when it runs. Both
  // therefore report the final 7, and One is not seen.
  EXPECT_EQ(heard, (std::vector<std::string>{"7", "7"}));
}

TEST_F(WebEngineTest, PageGlobalsAreTheLocationTheTitleAndTheConsoleOnly) {
  EXPECT_EQ(evaluate("location.href").value, Json(app_.frame()->pageurl()));
  // The assignment raises no error and has no effect: the next read still gives the address of the
  // frame's page.
  EXPECT_EQ(evaluate("location.href = 'http://elsewhere/'; location.href").value,
            Json(app_.frame()->pageurl()));
  EXPECT_EQ(evaluate("document.title").value, Json(""));
  const char* unreachable =
      "[typeof Duktape, typeof require, typeof XMLHttpRequest, typeof fetch, typeof print,"
      " typeof alert, typeof navigator, typeof process, typeof Packages]";
  // The nine names are probed with typeof, which yields the string undefined for a missing global
  // instead of throwing.
  EXPECT_EQ(evaluate(unreachable).value, Json(std::vector<std::string>(9, "undefined")));
  testing::internal::CaptureStderr();
  // The last argument throws while being turned into text; the arguments before it must still
  // reach the log on one line.
  evaluate("console.log('hello', 42, {toString: function () { throw 1; }})");
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("hello 42"), std::string::npos) << logged;
}

TEST_F(WebEngineTest, TheStepBudgetEndsRunawayScriptsEvenInsideTryCatch) {
  // The memory allowance is 16 MB so that these scripts run out of steps first, which the error
  // text confirms.
  limit(2'000'000, 16);
  const char* runaways[] = {
      "for (;;) {}",
      "for (;;) { try { for (;;) {} } catch (e) {} }",
      "while (true) { try { for (;;) {} } finally { continue; } }",
      "function f() { try { for (;;) {} } catch (e) { return f(); } } f()",
      "({toJSON: function () { for (;;) {} }})",
      "[3, 1, 2].sort(function () { for (;;) {} })",
      "[].forEach.call({length: 4e9}, function () {})",
      "for (;;) { try { /(a+)+b/.test('a'.repeat(40) + 'c'); } catch (e) {} }",
  };
  // The scripts try to outlast the budget by catching the error, continuing from a finally block,
  // recursing from a catch, or spending their time inside toJSON, a sort callback, a built-in loop
  // or a backtracking regular expression.
  for (const char* script : runaways) {
    Answer answer = evaluate(script);
    ASSERT_TRUE(answer.error) << script;
    EXPECT_NE(answer.error->find("budget of 2000000 steps"), std::string::npos) << *answer.error;
  }
  // An exhausted budget must not carry over to the next script. This one adds 0 to 999, which
  // gives 499500, well within a fresh budget.
  EXPECT_EQ(evaluate("var n = 0; for (var i = 0; i < 1000; ++i) n += i; n").value, Json(499500));
}

TEST_F(WebEngineTest, TheMemoryCapEndsRunawayScriptsEvenInsideTryCatch) {
  // A billion steps leaves room for the 4 MB cap to be reached first.
  limit(1'000'000'000, 4);
  const char* runaways[] = {
      "var kept = []; for (;;) { try { kept.push('x'.repeat(10000) + kept.length); }"
      " catch (e) {} }",
      "(function () { var s = 'x'; for (;;) { try { s = s + s; } catch (e) {} } })()",
      "new ArrayBuffer(64 * 1024 * 1024)",
  };
  for (const char* script : runaways) {
    Answer answer = evaluate(script);
    ASSERT_TRUE(answer.error) << script;
    EXPECT_NE(answer.error->find("memory cap of 4 MB"), std::string::npos) << *answer.error;
    // The limit is 4 << 20, or 4194304 bytes, and it must hold even after scripts that catch the
    // allocation failure and try again.
    EXPECT_LE(engine()->scriptBytesInUse(), std::size_t{4} << 20);
  }
  // The first runaway filled the global named kept; dropping it releases that memory before
  // checking that an ordinary script still runs.
  evaluate("kept = null");
  EXPECT_EQ(evaluate("'still ' + 'here'").value, Json("still here"));
}

TEST_F(WebEngineTest, EachCommittedPageGetsAFreshContext) {
  evaluate("var left = 5; document.title = 'old'");
  EXPECT_EQ(evaluate("left").value, Json(5));
  // Committing a page discards the script globals and resets the title to an empty string. The
  // last check uses another frame to show that contexts are not shared between frames either.
  engine()->didCommitPage();
  EXPECT_EQ(evaluate("typeof left").value, Json("undefined"));
  EXPECT_EQ(evaluate("document.title").value, Json(""));
  EXPECT_EQ(evaluate("var other = 1; other").value, Json(1));
  EXPECT_EQ(evaluate("typeof left", "second").value, Json("undefined"));
}

TEST_F(WebEngineTest, AContentCrashGivesANewContextAndPostsRecoveryLater) {
  // The page file has to exist before the crash, because a load by the frame is expected
  // afterwards.
  std::filesystem::create_directories(app_.context()->appInfo()->wwwPath());
  std::ofstream(app_.context()->appInfo()->wwwPath() + "/main.html") << "<p>main</p>";
  auto frame = app_.frame();
  evaluate("var survivor = 1");
  std::vector<Ref<NSObject>> posted;
  // A null object listens to every sender, so the test can check which frame the event names; the
  // second observer is limited to this frame.
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      MVRCoreAppFrameRecoveryEventName, nullptr,
      [&posted](const Ref<NSNotification>& notification) {
        posted.push_back(notification->object());
      });
  std::vector<std::string> loads;
  auto loading = NSNotificationCenter::defaultCenter().addObserverForName(
      "MVRCoreAppFrameDidLoadNotificationKey", frame,
      [&loads](const Ref<NSNotification>& notification) { loads.push_back(notification->name()); });
  Json line{{"input", "webContentCrash"}, {"frame", "main"}};
  MVRScriptLine::crashWebContent(line, app_.context());
  // The crash call itself must not post the event; it arrives once the loop runs.
  EXPECT_TRUE(posted.empty());
  app_.runUntilIdle();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], frame);
  EXPECT_EQ(loads.size(), 1u);
  EXPECT_EQ(evaluate("typeof survivor").value, Json("undefined"));
  // The centre is shared by the whole process and the observers write to local vectors, so they
  // are removed before those vectors go out of scope.
  NSNotificationCenter::defaultCenter().removeObserver(token);
  NSNotificationCenter::defaultCenter().removeObserver(loading);
}

TEST_F(WebEngineTest, TheJsLinePrintsTheValueOrTheErrorOfItsFrame) {
  std::vector<Json> printed;
  MVRScriptLine::setOutput([&printed](const Json& line) { printed.push_back(line); });
  // Both frames are requested before any line is performed. The frame called nowhere is not, and
  // its line passes check() yet prints nothing, which is why four lines give three outputs.
  app_.frame();
  app_.frame("w2");
  const Json lines[] = {
      {{"js", "document.title = 'Two'; 6 * 7"}, {"frame", "w2"}},
      {{"js", "throw new TypeError('bad')"}},
      {{"js", "undefined"}},
      {{"js", "1"}, {"frame", "nowhere"}},
  };
  for (const Json& line : lines) {
    ASSERT_EQ(MVRScriptLine::check(line), "");
    MVRScriptLine::perform(line, app_.context(), "main");
  }
  app_.runUntilIdle();
  // The output callback refers to the local vector, so it is detached before the test ends.
  MVRScriptLine::setOutput(nullptr);
  // An undefined result is printed as null under js, whereas a thrown error uses the separate key
  // jsError. Lines without a frame go to main, the default passed to perform().
  EXPECT_EQ(printed, (std::vector<Json>{{{"frame", "w2"}, {"js", 42}},
                                        {{"frame", "main"}, {"jsError", "TypeError: bad"}},
                                        {{"frame", "main"}, {"js", nullptr}}}));
  EXPECT_EQ(app_.frame("w2")->docTitle(), "Two");
  EXPECT_NE(MVRScriptLine::check(Json{{"js", 1}}), "");
  EXPECT_NE(MVRScriptLine::check(Json{{"js", "1"}, {"frame", 2}}), "");
}

TEST_F(WebEngineTest, LimitsComeFromTheWebScriptSettings) {
  const MVRScriptContext::Limits defaults;
  const struct {
    Json settings;
    std::uint64_t steps;
    std::size_t bytes;
  } cases[] = {
      {Json{{"steps", 5000}, {"megabytes", 2}}, 5000, std::size_t{2} << 20},
      {Json{{"megabytes", 0.5}}, defaults.steps, std::size_t{512} << 10},
      {Json{{"steps", -1}, {"megabytes", "8"}}, defaults.steps, defaults.bytes},
      {Json{{"steps", 1e300}, {"megabytes", 1e300}}, 1'000'000'000'000'000,
       std::size_t{4096} << 20},
      {Json::array(), defaults.steps, defaults.bytes},
  };
  // Half a megabyte becomes 512 << 10, or 524288 bytes. A negative number, a string or a settings
  // value that is not an object leaves the defaults in place, and 1e300 is held to 1e15 steps and
  // 4096 MB instead of overflowing the integer types.
  for (const auto& each : cases) {
    auto limits = MVRScriptContext::Limits::fromSettings(each.settings);
    EXPECT_EQ(limits.steps, each.steps) << each.settings;
    EXPECT_EQ(limits.bytes, each.bytes) << each.settings;
  }
}

TEST_F(WebEngineTest, AContextTooSmallToMakeAnswersWithAnError) {
  // With 1024 bytes the context cannot be created, and the request must still be answered once,
  // with an error.
  engine()->setScriptLimits(MVRScriptContext::Limits{1'000'000, 1024});
  Answer answer = evaluate("1");
  EXPECT_EQ(answer.calls, 1);
  EXPECT_TRUE(answer.error);
}
}  // namespace
