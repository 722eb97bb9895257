/*
 * Runs scripts in a window from the main thread and from workers, and checks the typed answers,
 * safe area insets, render check and metrics that the plugin computes. Synchronous evaluation
 * needs two threads: a worker waits for the value while the main thread turns the run loop that
 * produces it. The number, inset and whiteness tests call static functions with tables of values
 * and need no page, while the others work on the window w made in the set-up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/NXMethod.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageSnapshot.h"
#include "tests/plugins/ui/NXUIFixture.h"

namespace {

class NXUIScriptsTest : public NXUIFixture {
 protected:
  void SetUp() override {
    NXUIFixture::SetUp();
    create("w");
    app().runUntilIdle();
  }
  // evalJSSync from a thread that is not the main thread, the main run loop turning meanwhile.
  std::string evalFromWorker(const std::string& script, const std::string& window = "w") {
    // The plugin is fetched here, before the worker starts, so the worker itself makes just the
    // one call.
    NXUI& plugin = ui();
    std::atomic<bool> done = false;
    std::string answer;
    std::thread worker([&] {
      answer = plugin.syncExecMethod(NXMethod::make(
          Json::array({"NWindow", "evalJSSync", Json::array({window, Json::array({script})})}),
          "main"));
      // Stored after the answer is written, so the waiting loop cannot stop before the value is
      // there. The join then makes reading the plain string free of a race.
      done = true;
    });
    while (!done) {
      // The loop has to keep turning, since the evaluation the worker waits for runs on this
      // thread. Each round moves the app's clock by a millisecond and sleeps a real one, which
      // gives the worker time to run.
      app().advance(0.001);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    return answer;
  }
};

TEST_F(NXUIScriptsTest, SyncEvaluationAnswersTypedValuesOffTheMainThreadOnly) {
  EXPECT_EQ(sync("evalJSSync", Json::array({"w", Json::array({"1+2"})})), "null")
      << "the main thread would wait for itself";
  struct Case {
    const char* script;
    const char* answer;
  };
  // A script that yields null and one that throws both answer undefined. The text null is kept for
  // calls that are turned down, as for the unknown window and kind 4 below.
  const std::vector<Case> cases{
      {"1+2", "3"},          {"'a'", "\"a\""},
      {"[1, 2]", "[1,2]"},   {"({k: 1})", "{\"k\":1}"},
      {"null", "undefined"}, {"throw new Error('x')", "undefined"},
      {"2.5", "2.5"},        {"true", "true"},
  };
  for (const Case& c : cases) EXPECT_EQ(evalFromWorker(c.script), c.answer) << c.script;
  EXPECT_EQ(evalFromWorker("1", "nobody"), "null");
  frame("w")->setKind(4);
  EXPECT_EQ(evalFromWorker("1"), "null") << "kind 4 takes no synchronous script";
}

TEST_F(NXUIScriptsTest, ALateEvaluationAfterTheTimeOutWritesOnlyItsOwnSlot) {
  NXUI& plugin = ui();
  std::string answer;
  // Unlike evalFromWorker, nothing turns the loop while this worker waits, so its evaluation stays
  // queued until the wait has ended.
  std::thread worker([&] {
    answer = plugin.syncExecMethod(NXMethod::make(
        Json::array({"NWindow", "evalJSSync", Json::array({"w", Json::array({"7"})})}), "main"));
  });
  // Real time for the worker to queue its script and begin waiting. If the clock jumped first, the
  // wait would start after the jump and the join would hang.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RunLoopClock::advance(21);  // the clock moves; the queued evaluation has not run
  worker.join();
  EXPECT_EQ(answer, "undefined");
  app().runUntilIdle();  // now it completes, after its waiter is gone
}

TEST_F(NXUIScriptsTest, NumbersOfNativeCallsKeepTheirKind) {
  struct Case {
    Json value;
    const char* type;
    const char* answer;
  };
  // The type code decides how a number is written: 1 as c gives true, while 3 as s stays 3. With
  // an empty code the value's own JSON type decides. The large values catch narrowing: 1 << 40 cut
  // to 32 bits would be 0, and the unsigned maximum does not fit a signed 64-bit integer.
  const std::vector<Case> cases{
      {7, "i", "7"},
      {std::int64_t{1} << 40, "q", "1099511627776"},
      {std::uint64_t{18446744073709551615u}, "Q", "18446744073709551615"},
      {2.5, "d", "2.5"},
      {0.5, "f", "0.5"},
      {1, "c", "true"},
      {0, "B", "false"},
      {3, "s", "3"},
      {1, "?", "true"},
      {std::int64_t{1} << 40, "", "1099511627776"},
      {false, "", "false"},
      {"x", "", "\"x\""},
      {Json::array({1}), "", "[1]"},
      {nullptr, "", "null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NXUI::typedAnswer(c.value, c.type), c.answer) << c.value << " " << c.type;
}

TEST_F(NXUIScriptsTest, SafeAreaInsetsFollowOrientationDeviceAndPlacement) {
  const CGSize portrait{390, 844};
  const CGSize landscape{844, 390};
  struct Case {
    const char* name;
    // Filled by position: the orientation, the device's insets, a number that the old pad row
    // lowers to 10, a flag set for pads, a flag set for landscape, the screen size and the web
    // view's rectangle.
    NXUI::SafeAreaQuery query;
    Json answer;  // top, left, bottom, right, then the device's four
  };
  const UIEdgeInsets phone{47, 0, 34, 0};
  const UIEdgeInsets phoneLandscape{0, 47, 21, 47};
  // The first four answers are how far the web view reaches into each unsafe edge. In the last row
  // x runs from -10 to 490 on a width of 390, giving left 10 and right 100; y runs from 47 to 810,
  // which is 844 - 34, so top and bottom are 0. The device's four do not depend on the rectangle.
  // Where the insets are all zero, a top of 20 is expected instead.
  const std::vector<Case> cases{
      {"portrait without a bottom inset",
       {1, {0, 0, 0, 0}, 17, false, false, portrait, {{0, 0}, portrait}},
       {20, 0, 0, 0, 20, 0, 0, 0}},
      {"portrait phone",
       {1, phone, 17, false, false, portrait, {{0, 0}, portrait}},
       {47, 0, 34, 0, 47, 0, 34, 0}},
      {"landscape phone",
       {3, phoneLandscape, 17, false, true, landscape, {{0, 0}, landscape}},
       {0, 47, 21, 47, 0, 47, 21, 47}},
      {"landscape pad under the status bar",
       {4, {24, 0, 20, 0}, 17, true, true, landscape, {{0, 0}, landscape}},
       {24, 0, 20, 0, 24, 0, 20, 0}},
      {"old landscape pad",
       {4, {0, 0, 0, 0}, 10, true, true, landscape, {{0, 0}, landscape}},
       {20, 0, 0, 0, 20, 0, 0, 0}},
      {"unknown orientation",
       {0, phone, 17, false, false, portrait, {{0, 0}, portrait}},
       {0, 0, 0, 0, 0, 0, 0, 0}},
      {"web view inside the safe area",
       {1, phone, 17, false, false, portrait, {{0, 100}, {390, 500}}},
       {0, 0, 0, 0, 47, 0, 34, 0}},
      {"web view past the right edge",
       {1, phone, 17, false, false, portrait, {{-10, 47}, {500, 763}}},
       {0, 10, 0, 100, 47, 0, 34, 0}},
  };
  // Must stay in the order of the numbers in each row, as the loop pairs them by index.
  const char* keys[] = {"top",       "left",       "bottom",       "right",
                        "deviceTop", "deviceLeft", "deviceBottom", "deviceRight"};
  for (const Case& c : cases) {
    Json expected = Json::object();
    for (std::size_t i = 0; i < 8; ++i) expected[keys[i]] = c.answer[i].get<double>();
    EXPECT_EQ(NXUI::safeAreaInsets(c.query), expected) << c.name;
  }
  const Json answer = Json::parse(sync("getSafeAreaInsets", Json::array({"w"})));
  EXPECT_EQ(answer["deviceTop"], 47) << "the device settings' portrait phone";
  EXPECT_EQ(sync("isFullScreen", Json::array()), "false");
  UIApplication::sharedApplication()->setStatusBarHidden(true);
  EXPECT_EQ(sync("isFullScreen", Json::array()), "true");
  // The flag sits on the shared application object, not on this test's window, so it is put back.
  UIApplication::sharedApplication()->setStatusBarHidden(false);
}

TEST_F(NXUIScriptsTest, RenderCheckSeesTextAndReportsMissingWindows) {
  // Every check answers to the same callback id, so the newest result is the last one. Taking it
  // is valid only if an answer has arrived, which is why the missing window has to be answered
  // too.
  auto check = [this](const std::string& window, Json options = Json::object()) {
    exec("NWindow", "checkRenderedContent",
         Json::array({"", Json::array({window, "rc", std::move(options)})}));
    app().runUntilIdle();
    return results("rc").back();
  };
  frame("w")->loadData_MIMEType_textEncodingName_baseURL("", "text/html", "utf-8", "");
  app().runUntilIdle();
  EXPECT_EQ(check("w")["message"], Json({{"rendered", false}})) << "a blank page";
  exec("NWindow", "loadData", Json::array({"w", Json::array({"<p>Hello</p>"})}));
  app().runUntilIdle();
  EXPECT_EQ(check("w")["message"], Json({{"rendered", true}}));
  EXPECT_EQ(check("w", {{"type", "top"}})["message"], Json({{"rendered", true}}));
  // The same page gives the opposite result to the row above, which shows that the type limits the
  // check to one part of the window.
  EXPECT_EQ(check("w", {{"type", "bottom"}})["message"], Json({{"rendered", false}}))
      << "the text sits at the top";
  EXPECT_EQ(check("nobody")["message"]["code"], -99);
}

// A 30 x 30 white picture with one pixel of `shade` (0...255, grey) at (x, y) and alpha `alpha`.
Ref<UIImage> pictureWithPixel(int x, int y, double shade, double alpha = 1) {
  // Scale 1 makes one point one pixel, so the small rectangle below touches a single pixel. The
  // context is not opaque, because the picture has to be able to hold a clear pixel.
  UIGraphicsBeginImageContextWithOptions(CGSizeMake(30, 30), false, 1);
  CGContextRef c = UIGraphicsGetCurrentContext();
  CGContextSetFillColorWithColor(c, UIColor::whiteColor());
  CGContextFillRect(c, CGRectMake(0, 0, 30, 30));
  // Clearing comes first because drawing blends: a fill with alpha 0 over white would leave the
  // pixel white.
  CGContextClearRect(c, CGRectMake(x, y, 1, 1));
  CGContextSetFillColorWithColor(c, UIColor::colorWithWhite_alpha(shade / 255, alpha));
  CGContextFillRect(c, CGRectMake(x, y, 1, 1));
  Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  return image;
}

TEST(UIImageSnapshotWhiteTest, EveryPixelOfTheRegionMustReachTheFloor) {
  using S = UIImageSnapshot;
  struct Case {
    const char* what;
    Ref<UIImage> image;
    bool top, center, bottom, whole;
  };
  // The floor lies between 249 and 250, and one pixel out of 900 is enough to fail. A clear pixel
  // fails as well, although its shade is 255. Each failing pixel spoils its own region and the
  // whole, but not the other regions.
  const std::vector<Case> cases{
      {"white", pictureWithPixel(0, 0, 255), true, true, true, true},
      {"250 is white", pictureWithPixel(5, 25, 250), true, true, true, true},
      {"249 at the bottom", pictureWithPixel(29, 29, 249), true, true, false, false},
      {"249 in the middle", pictureWithPixel(0, 15, 249), true, false, true, false},
      {"a clear pixel at the top", pictureWithPixel(3, 0, 255, 0), false, true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S::checkImageIsPureWhite_option(c.image, S::top), c.top) << c.what;
    EXPECT_EQ(S::checkImageIsPureWhite_option(c.image, S::center), c.center) << c.what;
    EXPECT_EQ(S::checkImageIsPureWhite_option(c.image, S::bottom), c.bottom) << c.what;
    EXPECT_EQ(S::checkImageIsPureWhite_option(c.image, 7), c.whole) << c.what;
  }
  EXPECT_FALSE(S::checkImageIsPureWhite(nullptr));
}

TEST_F(NXUIScriptsTest, MetricsAndAsyncEvaluationReachTheWindow) {
  exec("NWindow", "evalJS", Json::array({"w", Json::array({"document.title = 'E'"})}));
  app().runUntilIdle();
  EXPECT_EQ(frame("w")->docTitle(), "E");
  frame("w")->setFrame(CGRectMake(10, 20, 300, 400));
  exec("NWindow", "getMetrics", Json::array({"w", Json::array({"m"})}));
  // A missing window gets no answer here. Both calls share the callback id m, so an answer to this
  // one would make the count below 2.
  exec("NWindow", "getMetrics", Json::array({"nobody", Json::array({"m"})}));
  app().runUntilIdle();
  ASSERT_EQ(results("m").size(), 1u);
  EXPECT_EQ(results("m")[0]["message"],
            Json({{"left", 10}, {"top", 20}, {"width", 300}, {"height", 400}}));
}

}  // namespace
