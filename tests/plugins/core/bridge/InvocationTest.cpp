/*
 * Exercises the bridge from the page's side: each test starts a TestApp, sends named actions with
 * JSON arguments through bridgeCall and compares the JSON that comes back. Objects the page
 * creates live in a table of their bridge module under a string key, and later calls name them by
 * that key. The two empty answers differ: for calls on an object, null means that the key leads
 * nowhere or that there is nothing to return, and {} that the object exists but the method is not
 * available. Callback results are read after runUntilIdle() has drained the queued work.
 */
#include <thread>

#include "host/H5WEWebView.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "plugins/core/bridge/JSImplements.h"
#include "plugins/core/bridge/NXBridgeView.h"
#include "tests/plugins/core/bridge/BridgeTestClasses.h"
#include "tests/plugins/core/bridge/BridgeTestSupport.h"

namespace {

// The form in which the bridge returns strings, numbers and booleans, as opposed to objects, which
// come back with a className and a key.
Json basic(Json value) {
  return Json{{"type", "basic"}, {"value", std::move(value)}};
}

long idNumber(const std::string& key) {
  // The prefix is seven characters long, so "native_12" gives 12. A key chosen by the page has no
  // such prefix and gives -1.
  return key.starts_with("native_") ? std::stol(key.substr(7)) : -1;
}

TEST(BridgeInvocation, ImportListsOwnPublicMethods) {
  TestApp app(bridgeFeatures());
  EXPECT_EQ(bridgeCall(app, "import", Json{"NXBridgeCalculator"}),
            Json::parse(R"({"InstanceMethod":["add:to:","lastResult","clear"],
                "ClassMethod":["calculator","version","additionCount","resetAdditionCount"]})"));
  // Three different outcomes: a class with nothing to show has two empty lists, an unknown class
  // has an empty object, and a name that is not a string gets null.
  EXPECT_EQ(bridgeCall(app, "import", Json{"TestBridgeHidden"}),
            Json::parse(R"({"InstanceMethod":[],"ClassMethod":[]})"));
  EXPECT_EQ(bridgeCall(app, "import", Json{"NoSuchClass"}), Json::object());
  EXPECT_EQ(bridgeCall(app, "import", Json{5}), nullptr);

  EXPECT_EQ(bridgeCall(app, "__inheritList", Json{"NXBridgeArray"}), nullptr);
  // The chain starts with the class itself and ends at the root class.
  EXPECT_EQ(bridgeCall(app, "__inheritList", Json{"__NSArrayM"}),
            Json({"__NSArrayM", "NSArray", "NSObject"}));
  EXPECT_EQ(bridgeCall(app, "__inheritList", Json{"NoSuchClass"}), nullptr);
}

TEST(BridgeInvocation, ClassCalls) {
  TestApp app(bridgeFeatures());
  // Both actions have to answer alike, so the same expectations run for each of them.
  for (const char* action : {"invoke", "__execStatic"}) {
    SCOPED_TRACE(action);
    EXPECT_EQ(bridgeCall(app, action, Json{"NXBridgeCalculator", "version"}), basic("1.0"));
    // The reset comes before the count is read, because the count belongs to the class and would
    // otherwise carry over from earlier additions.
    EXPECT_EQ(bridgeCall(app, action, Json{"NXBridgeCalculator", "resetAdditionCount"}),
              Json::object());
    EXPECT_EQ(bridgeCall(app, action, Json{"NXBridgeCalculator", "additionCount"}), basic(0));
    Json made = bridgeCall(app, action, Json{"NXBridgeCalculator", "calculator"});
    EXPECT_EQ(made["className"], "NXBridgeCalculator");
    EXPECT_EQ(bridgeCall(app, action,
                         Json{"NXBridgeView",
                              "viewWithTitle:", Json{descriptor("string", "t")}})["className"],
              "NXBridgeView");
    // add:to: exists, but as an instance method, so calling it on the class fails just like an
    // unknown selector.
    EXPECT_EQ(bridgeCall(app, action, Json{"NXBridgeCalculator", "add:to:"}), nullptr);
    EXPECT_EQ(bridgeCall(app, action, Json{"NXBridgeCalculator", "noSuchSelector"}), nullptr);
    EXPECT_EQ(bridgeCall(app, action, Json{"NoSuchClass", "version"}), nullptr);
    EXPECT_EQ(bridgeCall(app, action, Json{7, Json::array()}), nullptr);
  }
}

TEST(BridgeInvocation, ObjectCallsAndAttributes) {
  TestApp app(bridgeFeatures());
  std::string calc = bridgeNew(app, "NXBridgeCalculator");
  EXPECT_EQ(
      bridgeCall(app, "__exec",
                 Json{calc, "add:to:", Json{descriptor("number", 2), descriptor("number", 3.5)}}),
      basic(5.5));
  // The clear has to reach the same object as the addition: lastResult then reads 0.0 instead of
  // the 5.5 left by 2 + 3.5.
  EXPECT_EQ(bridgeCall(app, "__exec", Json{calc, "clear"}), nullptr);
  EXPECT_EQ(bridgeCall(app, "__exec", Json{calc, "lastResult"}), basic(0.0));
  // The object is found but has no such method, hence {}; the missing keys below give null
  // instead.
  EXPECT_EQ(bridgeCall(app, "__exec", Json{calc, "title"}), Json::object());
  EXPECT_EQ(bridgeCall(app, "__exec", Json{calc, 5}), Json::object());
  EXPECT_EQ(bridgeCall(app, "__exec", Json{"native_missing", "clear"}), nullptr);
  EXPECT_EQ(bridgeCall(app, "__exec", Json{5, "clear"}), nullptr);

  std::string view = bridgeNew(app, "NXBridgeView");
  EXPECT_EQ(
      bridgeCall(app, "__qiroSetAttribute", Json{view, "title", Json{descriptor("string", "Hi")}}),
      nullptr);
  EXPECT_EQ(bridgeCall(app, "__qiroGetAttribute", Json{view, "title"}), basic("Hi"));
  // Looking at the native object as well proves that the setter ran on it, and that the getter
  // does not just echo a value stored by the bridge.
  EXPECT_EQ(bridgeObject<NXBridgeView>(app, view)->title(), "Hi");
  EXPECT_EQ(bridgeCall(app, "__qiroGetAttribute", Json{view, "nothing"}), Json::object());

  EXPECT_EQ(bridgeCall(app, "__release", Json{calc}), nullptr);
  // Releasing drops the key, so the call now answers like one for an object that never existed.
  EXPECT_EQ(bridgeCall(app, "__exec", Json{calc, "lastResult"}), nullptr);

  // Here the page picks the key itself, and the object is reached under "mine" with no generated
  // id.
  bridgeCall(app, "__Instance", Json{"mine", "NXBridgeCalculator"});
  EXPECT_EQ(
      bridgeCall(app, "__exec",
                 Json{"mine", "add:to:", Json{descriptor("number", 1), descriptor("number", 1)}}),
      basic(2.0));
  EXPECT_EQ(bridgeCall(app, "__newObject", Json{"NoSuchClass"}), nullptr);
  EXPECT_EQ(bridgeCall(app, "__newObject", Json{"NXBridgeCalculator"})["className"],
            "NXBridgeCalculator");
}

// The id counter is shared between modules while the object tables are not. If the first module
// hands out native_5, the second continues with native_6, yet native_5 means nothing to the
// second.
TEST(BridgeInvocation, IdsCountAcrossBridgeModules) {
  TestApp app(bridgeFeatures());
  std::string first = bridgeNew(app, "NXBridgeCalculator", "main");
  std::string second = bridgeNew(app, "NXBridgeCalculator", "second");
  ASSERT_NE(bridgeModule(app, "main"), bridgeModule(app, "second"));
  EXPECT_GT(idNumber(first), 0);
  EXPECT_EQ(idNumber(second), idNumber(first) + 1);
  // Each module keeps its own table.
  EXPECT_EQ(bridgeCall(app, "__exec", Json{first, "lastResult"}, "second"), nullptr);
}

TEST(BridgeInvocation, ImplementsForwardsProtocolCallsToTheFirstCallback) {
  TestApp app(bridgeFeatures());
  std::string view = bridgeNew(app, "NXBridgeView");
  // The list mixes protocol methods, a selector outside the protocol and a number; the number does
  // not make the call fail.
  Json made = bridgeCall(
      app, "implements",
      Json{"delegate1", "NXBridgeViewDelegate",
           Json{"bridgeView:didChangeTitle:", "bridgeView:didChangeTag:", "somethingElse:", 5},
           "cbA"});
  EXPECT_EQ(made,
            Json({{"type", "object"}, {"className", "JSImplements"}, {"value", "delegate1"}}));
  // Using the same key again returns the existing object. Its new method is added, but the
  // callback stays the first one, so didChangeFrame is later reported to cbA and cbB hears
  // nothing.
  EXPECT_EQ(bridgeCall(app, "implements",
                       Json{"delegate1", "NXBridgeViewDelegate", Json{"bridgeView:didChangeFrame:"},
                            "cbB"}),
            made);
  auto delegate = bridgeObject<JSImplements>(app, "delegate1");
  ASSERT_NE(delegate, nullptr);
  EXPECT_EQ(delegate->callbackID(), "cbA");
  EXPECT_TRUE(delegate->conformsToProtocol(objc_getProtocol("NXBridgeViewDelegate")));

  // From here on the view's own setters call the delegate, so setting title, tag and frame
  // produces one forwarded call each, in that order.
  bridgeCall(app, "__qiroSetAttribute",
             Json{view, "delegate", Json{descriptor("object", "delegate1")}});
  bridgeCall(app, "__qiroSetAttribute", Json{view, "title", Json{descriptor("string", "Hi")}});
  bridgeCall(app, "__qiroSetAttribute", Json{view, "tag", Json{descriptor("number", 7)}});
  bridgeCall(app, "__qiroSetAttribute",
             Json{view, "frame", Json{descriptor("CGRect", Json{{"x", 1}, {"w", 2}})}});
  // An undeclared method takes one object.
  objc_msgSend<void>(delegate, sel_registerName("somethingElse:"),
                     Ref<NSObject>(NXBridgeView::viewWithTitle("x")));
  app.runUntilIdle();

  Json results = app.results("cbA");
  ASSERT_EQ(results.size(), 4u);
  for (const Json& result : results) {
    EXPECT_EQ(result["status"], 1);
    // One callback serves many calls, so no message may end it.
    EXPECT_EQ(result["keepCallback"], true);
  }
  const Json& title = results[0]["message"];
  EXPECT_EQ(title["method"], "bridgeView:didChangeTitle:");
  ASSERT_EQ(title["arguments"].size(), 2u);
  EXPECT_EQ(title["arguments"][0]["className"], "NXBridgeView");
  EXPECT_EQ(title["arguments"][1]["className"], "NSString");
  EXPECT_EQ(results[1]["message"]["method"], "bridgeView:didChangeTag:");
  // A number is unpacked into a basic value, whereas the string argument above arrives as an
  // NSString object.
  EXPECT_EQ(results[1]["message"]["arguments"][1], basic(7));
  EXPECT_EQ(results[2]["message"]["method"], "bridgeView:didChangeFrame:");
  EXPECT_EQ(results[2]["message"]["arguments"].size(), 1u);  // the structure is not turned
  EXPECT_EQ(results[3]["message"]["method"], "somethingElse:");
  EXPECT_EQ(results[3]["message"]["arguments"][0]["className"], "NXBridgeView");
  EXPECT_TRUE(app.results("cbB").empty());
}

// Each setTag call is reported, even when the tag does not change: 4 threads with 25 calls each
// give 100 results. All threads are joined before the queue is drained, so no call can still be on
// its way when the results are counted.
TEST(BridgeInvocation, ForwardedCallsFromOtherThreadsArriveOnTheMainThread) {
  TestApp app(bridgeFeatures());
  bridgeCall(app, "implements",
             Json{"watcher", "NXBridgeViewDelegate", Json{"bridgeView:didChangeTag:"}, "cbT"});
  auto view = NXBridgeView::viewWithTitle("v");
  view->setDelegate(bridgeModule(app)->objectForKey("watcher"));
  std::vector<std::thread> threads;
  for (long tag = 1; tag <= 4; ++tag) {
    threads.emplace_back([view, tag] {
      for (int i = 0; i < 25; ++i) view->setTag(tag);
    });
  }
  for (auto& thread : threads) thread.join();
  app.runUntilIdle();
  EXPECT_EQ(app.results("cbT").size(), 100u);
}

TEST(BridgeInvocation, ImplementsDoesNotReplaceExistingMethods) {
  TestApp app(bridgeFeatures());
  std::string view = bridgeNew(app, "NXBridgeView");
  // The key already belongs to a real view, and both selectors are methods it has. Had they been
  // replaced, the title set next would have gone to cbV instead of being stored.
  bridgeCall(app, "implements", Json{view, "NoSuchProtocol", Json{"title", "setTitle:"}, "cbV"});
  bridgeCall(app, "__qiroSetAttribute", Json{view, "title", Json{descriptor("string", "kept")}});
  EXPECT_EQ(bridgeCall(app, "__qiroGetAttribute", Json{view, "title"}), basic("kept"));
  EXPECT_TRUE(app.results("cbV").empty());
}

TEST(BridgeInvocation, WebViewsOfFramesGoWhenTheirFrameCloses) {
  TestApp app(bridgeFeatures());
  app.frame("other");
  Json own = bridgeCall(app, "currentWebview", Json::array());
  EXPECT_EQ(own["className"], "H5WEWebView");
  // A host class: the page holds the web view (to pass it on) but reaches none of its methods.
  EXPECT_EQ(bridgeCall(app, "__exec", Json{own["value"], "URL"}), Json::object());
  Json other = bridgeCall(app, "getWebviewById", Json{"other"});
  ASSERT_EQ(other["type"], "object");
  // The key leads to the very web view the frame uses, not to a copy or a wrapper.
  EXPECT_EQ(bridgeObject<H5WEWebView>(app, other["value"]),
            app.frame("other")->webEngine()->webview());
  EXPECT_EQ(bridgeCall(app, "getWebviewById", Json{"missing"}), nullptr);

  app.closeFrame("other");
  // Closing the frame takes its web view out of the table, so the answer changes from {} to null,
  // while the page's own web view stays reachable.
  EXPECT_EQ(bridgeCall(app, "__exec", Json{other["value"], "URL"}), nullptr);
  EXPECT_EQ(bridgeCall(app, "__exec", Json{own["value"], "URL"}), Json::object());
}

TEST(BridgeInvocation, NativeOnlyEntriesStayInert) {
  TestApp app(bridgeFeatures());
  std::string calc = bridgeNew(app, "NXBridgeCalculator");
  // Running abort would end the test process, so getting any answer shows that the function was
  // not called. The mixed argument list, with an unknown type and a bare number, must not upset
  // the call either.
  EXPECT_EQ(bridgeCall(app, "__execCFunction",
                       Json{"abort", Json{descriptor("object", calc), descriptor("string", "x"),
                                          descriptor("number", 1), descriptor("other", 1), 5}}),
            nullptr);
  EXPECT_EQ(bridgeCall(app, "__execCFunction", Json{"abort", Json{descriptor("number", 1)}}),
            nullptr);
  EXPECT_EQ(bridgeCall(app, "__loadDylib", Json{"/lib/x86_64-linux-gnu/libc.so.6"}), nullptr);
  // These two answer with the string "undefined", not with null.
  EXPECT_EQ(bridgeCall(app, "setAttribute", Json{"a"}), "undefined");
  EXPECT_EQ(bridgeCall(app, "getAttribute", Json{"a"}), "undefined");
}

TEST(BridgeInvocation, AlertViewsRunOnTheMainQueueOnTheOldestSystems) {
  for (long systemVersion : {1, 2}) {
    SCOPED_TRACE(systemVersion);
    TestApp app(bridgeFeatures());
    UIDeviceSettings::current().osGenerationCode = systemVersion;
    std::string alert = bridgeNew(app, "UIAlertViewProbe");
    auto bridge = bridgeModule(app);
    // Calling the module directly lets the test look at the probe before runUntilIdle() is called.
    // With version 1 the call is only queued, so the answer is "null" and nothing is shown yet;
    // with version 2 it runs at once and returns its value.
    std::string answer = bridge->__exec(NXMethod::make(Json{alert, "show"}, "main"));
    auto probe = bridgeObject<UIAlertViewProbe>(app, alert);
    if (systemVersion == 1) {
      EXPECT_EQ(answer, "null");
      EXPECT_EQ(probe->shown, 0);
    } else {
      EXPECT_EQ(Json::parse(answer), basic(1));
    }
    app.runUntilIdle();
    // Either way the alert is shown exactly once, so the queued path must not repeat a call that
    // has already run.
    EXPECT_EQ(probe->shown, 1);
  }
  // The settings are shared by the whole process; without the reset, later tests would run with
  // version 2.
  UIDeviceSettings::resetForTesting();
}

// What matters is where the page comes from, not only the application: the same import and version
// calls that return data to a packaged page return null to a page loaded from the network.
TEST(BridgeInvocation, StreamedNetworkPagesGetNullEverywhere) {
  TestApp app(bridgeFeatures(), Json{{"streamApp", true}});
  app.context()->appWindow()->openFrame("remote", "remote", "https://example.com/index.html");
  const std::pair<const char*, Json> calls[] = {
      {"import", Json{"NXBridgeCalculator"}},
      {"__inheritList", Json{"NXBridgeCalculator"}},
      {"invoke", Json{"NXBridgeCalculator", "version"}},
      {"__execStatic", Json{"NXBridgeCalculator", "version"}},
      {"__newObject", Json{"NXBridgeCalculator"}},
      {"__exec", Json{"x", "clear"}},
      {"__qiroSetAttribute", Json{"x", "title", Json::array()}},
      {"__qiroGetAttribute", Json{"x", "title"}},
      {"__release", Json{"x"}},
      {"implements", Json{"x", "NXBridgeViewDelegate", Json::array(), "cb"}},
      {"getWebviewById", Json{"main"}},
      {"currentWebview", Json::array()},
      {"__execCFunction", Json{"f", Json::array()}},
      {"__loadDylib", Json{"x"}},
  };
  for (const auto& [action, arguments] : calls) {
    SCOPED_TRACE(action);
    EXPECT_EQ(bridgeCall(app, action, arguments, "remote"), nullptr);
  }
  bridgeCall(app, "__Instance", Json{"made", "NXBridgeCalculator"}, "remote");
  // The module's table is checked directly, because the point is that no object was created under
  // the key.
  EXPECT_EQ(bridgeModule(app, "remote")->objectForKey("made"), nullptr);
  // The package's own pages keep the bridge.
  EXPECT_EQ(bridgeCall(app, "invoke", Json{"NXBridgeCalculator", "version"}), basic("1.0"));
}

}  // namespace
