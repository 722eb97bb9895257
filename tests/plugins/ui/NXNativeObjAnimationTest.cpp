/*
 * Checks how animation options are read and how two native views are moved by startAnimation and
 * put back by clearAnimation. The fixture shows a bottom and a top view at the same place, and the
 * tests move the clock by hand. During a run they read the presentation layer, which holds the
 * position on screen, and afterwards the view's frame, which holds the lasting one. The end of a
 * run is answered on the callback id "anim".
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/KJPathUtil.h"
#include "host/NXNativeView.h"
#include "platform/uikit/CALayer.h"
#include "plugins/ui/NXNVAnimationOptions.h"
#include "plugins/ui/NXNativeObj.h"
#include "tests/plugins/ui/NXUIFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

using Json = nlohmann::ordered_json;
using Type = NXNVAnimationOptions::Type;

Json box(double left, double top, double width, double height) {
  return {{"left", left}, {"top", top}, {"width", width}, {"height", height}};
}

// The same rectangle that SetUp gives both views; the expected positions below are derived from
// it, so the two must change together.
const CGRect kFinal{{10, 20}, {200, 100}};

class NXNativeObjAnimationTest : public NXUIFixture {
 protected:
  Json features() const override { return Json{{"UI", "NXUI"}, {"NativeObj", "NXNativeObj"}}; }

  void SetUp() override {
    NXUIFixture::SetUp();
    // "top" is shown second and so lies above "bottom". Each view has a script id such as "js-top"
    // besides its native id, and a later test names views by it.
    for (const char* id : {"bottom", "top"}) {
      call("View", {std::string("js-") + id, id, box(10, 20, 200, 100), Json::array()});
      call("show", {nullptr, id});
    }
  }
  void call(const std::string& action, Json arguments, const std::string& caller = "main") {
    app().call("NativeObj." + action, std::move(arguments), caller);
  }
  Ref<NXNativeView> view(const std::string& nativeID) {
    return std::dynamic_pointer_cast<NXNativeView>(window()->nativeViews().viewByID(nativeID));
  }
  // The view's own frame does not follow a running animation, so positions along the way are read
  // from the presentation layer.
  static CGRect onScreen(const Ref<UIView>& view) {
    return view->layer()->presentationLayer()->frame();
  }
  void start(Json options, Json bottom = {{"viewId", "bottom"}}, Json top = {{"viewId", "top"}},
             const std::string& caller = "main") {
    call("startAnimation", {std::move(options), std::move(bottom), std::move(top), "anim"}, caller);
  }
  // The native view of the container that is not among `before`.
  Ref<NXNativeView> newView(const std::vector<Ref<UIView>>& before) {
    // Views are compared by identity, so `before` has to be taken ahead of the call that makes the
    // new view.
    for (const auto& shown : window()->containerView()->subviews()) {
      if (std::find(before.begin(), before.end(), shown) == before.end())
        return std::dynamic_pointer_cast<NXNativeView>(shown);
    }
    return nullptr;
  }
  // The black view the animation put into the bottom view, if any.
  Ref<UIView> dimming() {
    // The fixture's views have no subviews of their own, so the last one found here can only come
    // from the animation.
    const auto& subviews = view("bottom")->subviews();
    return subviews.empty() ? nullptr : subviews.back();
  }
};

TEST(NXNVAnimationOptionsTest, WordsAndDurationsFromThePage) {
  struct Case {
    Json json;
    Type type;
    double duration;
  };
  // Words are matched without regard to case, and durations are milliseconds: 500 becomes 0.5 s. A
  // duration of 0 is kept, while one written as a string falls back to 0.3 s. A type that is no
  // string, or options that are no dictionary, give a cover.
  const std::vector<Case> cases{
      {{{"type", "POP-OUT"}, {"duration", 500}}, Type::kUncover, 0.5},
      {{{"type", "Slide_In_Right"}}, Type::kSlideIn, 0.3},
      {{{"type", "slide_out_right"}, {"duration", 0}}, Type::kSlideOut, 0},
      {{{"type", "pop-in"}, {"duration", "500"}}, Type::kCover, 0.3},
      {{{"type", 1}, {"duration", 1200.5}}, Type::kCover, 1.2005},
      {nullptr, Type::kCover, 0.3},
      {"pop-out", Type::kCover, 0.3},
  };
  for (const auto& c : cases) {
    const auto options = NXNVAnimationOptions::optionsWithJSON(c.json);
    EXPECT_EQ(options.type, c.type) << c.json.dump();
    EXPECT_DOUBLE_EQ(options.duration, c.duration) << c.json.dump();
  }
}

TEST_F(NXNativeObjAnimationTest, ACoverSlidesTheTopViewInAndDarkensTheBottomOne) {
  start({{"duration", 300}});
  auto top = view("top"), bottom = view("bottom");
  EXPECT_EQ(onScreen(top).origin.x, 210) << "starts a width to the right";
  ASSERT_NE(dimming(), nullptr);
  EXPECT_EQ(dimming()->frame(), bottom->bounds());
  // Half of the 300 ms. Moving evenly from 210 to 10 the view would be at 110, so a smaller x
  // shows the ease-out.
  app().advance(0.15);
  EXPECT_LT(onScreen(top).origin.x, 110) << "ease-out: past halfway at half time";
  EXPECT_GT(onScreen(top).origin.x, 10);
  EXPECT_LT(onScreen(bottom).origin.x, 10);
  EXPECT_TRUE(results("anim").empty());
  // Now 0.35 s have passed, more than the 0.3 s of the run, so the answer must be there.
  app().advance(0.2);
  ASSERT_EQ(results("anim").size(), 1u);
  EXPECT_EQ(results("anim")[0]["message"], 0);
  EXPECT_EQ(top->frame(), kFinal);
  EXPECT_DOUBLE_EQ(bottom->frame().origin.x, 10 - 50 - 200) << "a quarter, then a width, left";
  EXPECT_DOUBLE_EQ(dimming()->alpha(), 0.2);

  // Clearing undoes what the finished run left behind: the bottom view at x = -240 and the dark
  // view inside it.
  call("clearAnimation", Json::array());
  EXPECT_EQ(bottom->frame(), kFinal);
  EXPECT_EQ(dimming(), nullptr) << "the darkening goes with the animation";
  EXPECT_EQ(bottom->superview(), top->superview()) << "both were on screen before";
  EXPECT_FALSE(bottom->isHidden());
}

TEST_F(NXNativeObjAnimationTest, AnUncoverSlidesTheTopViewOutAndBringsTheBottomOneBack) {
  start({{"type", "pop-out"}, {"duration", 400}});
  auto top = view("top"), bottom = view("bottom");
  EXPECT_EQ(onScreen(bottom).origin.x, 10 - 50) << "starts a quarter to the left";
  EXPECT_DOUBLE_EQ(dimming()->layer()->presentationLayer()->opacity(), 0.2);
  app().advance(0.2);
  EXPECT_GT(onScreen(top).origin.x, 10);
  EXPECT_LT(onScreen(top).origin.x, 210);
  // The darkening fades from 0.2 to 0; below 0.1 at half time means that it eases out as well.
  EXPECT_LT(dimming()->layer()->presentationLayer()->opacity(), 0.1);
  app().advance(0.25);
  ASSERT_EQ(results("anim").size(), 1u);
  EXPECT_EQ(top->frame(), kFinal) << "the top view ends at its own frame again";
  EXPECT_EQ(bottom->frame(), kFinal);
  EXPECT_DOUBLE_EQ(dimming()->alpha(), 0);
}

TEST_F(NXNativeObjAnimationTest, SlidesMoveTheBottomViewAloneAndASlideInLosesItsLead) {
  struct Case {
    Json options;
    Json top;
    double startX, endX, endsAfter;
  };
  const Json none = {{"viewId", "nobody"}};
  // A slide in of 300 ms ends after 220 ms, so its lead is 80 ms. One of 50 ms is shorter than the
  // lead and stands at its end at once. Slides out keep their full time. Without a top view a
  // cover acts as a slide in and an uncover as a slide out.
  const std::vector<Case> cases{
      {{{"type", "slide_in_right"}, {"duration", 300}}, {{"viewId", "top"}}, 210, 10, 0.22},
      {{{"type", "slide_out_right"}, {"duration", 300}}, {{"viewId", "top"}}, 10, 210, 0.3},
      {{{"duration", 300}}, none, 210, 10, 0.22},
      {{{"type", "pop-out"}, {"duration", 300}}, none, 10, 210, 0.3},
      {{{"type", "slide_in_right"}, {"duration", 50}}, {{"viewId", "top"}}, 10, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.dump() + " " + c.top.dump());
    // The answers of earlier cases stay in the list, so each case compares with the count before
    // it.
    const std::size_t before = results("anim").size();
    start(c.options, {{"viewId", "bottom"}}, c.top);
    EXPECT_EQ(onScreen(view("bottom")).origin.x, c.startX);
    EXPECT_EQ(dimming(), nullptr);
    EXPECT_EQ(view("top")->frame(), kFinal) << "the top view is not touched";
    if (c.endsAfter > 0) {
      // Stops 5 ms before the expected end; the 10 ms step after it then crosses the end, which
      // pins the duration to within 5 ms on either side.
      app().advance(c.endsAfter - 0.005);
      EXPECT_EQ(results("anim").size(), before);
    }
    app().advance(0.01);
    EXPECT_EQ(results("anim").size(), before + 1);
    EXPECT_EQ(view("bottom")->frame().origin.x, c.endX);
    // Puts the bottom view back, since the next case expects to start from its own frame.
    call("clearAnimation", Json::array());
    EXPECT_EQ(view("bottom")->frame(), kFinal);
  }
}

TEST_F(NXNativeObjAnimationTest, ViewsAreMadeFromBitmapsAndTextsAndPutBackWhenCleared) {
  const std::string doc = KJPathUtil::h5Path2SysPath_basePath_context("_doc/", "", app().context());
  std::filesystem::create_directories(doc);
  const ImageBytes png = fixtures::halvesFile(40, 20, ".png");
  std::ofstream(doc + "/pic.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  call("Bitmap", {"b1", "pic", "_doc/pic.png"});
  // `auto` makes a copy here, so the list stays as it was when the animations add views to the
  // container.
  const auto before = window()->containerView()->subviews();

  start({{"type", "slide_in_right"}}, {{"viewId", "nobody"}, {"uuid", "nobody"}});
  EXPECT_EQ(newView(before), nullptr) << "nothing named gives no view";
  // The empty text adds no draw item, so the view made from the bitmap has the image alone.
  start({{"type", "slide_in_right"}}, {{"uuid", "b1"}, {"texts", {{"value", ""}}}});
  auto made = newView(before);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->nativeID().starts_with("N__nativeView"));
  ASSERT_EQ(made->drawItems().size(), 1u);
  EXPECT_NE(made->drawItems()[0]->imageSource(), nullptr);

  auto withMade = window()->containerView()->subviews();
  // The bottom view is made from a text and has no bitmap: its first item is an image without a
  // source, its second the text.
  start({{"type", "pop-out"}},
        {{"texts", {{"value", "Back"}, {"textRect", box(0, 0, 50, 20)}, {"textStyles", {}}}}},
        {{"viewId", "js-top"}});
  auto text = newView(withMade);
  ASSERT_NE(text, nullptr);
  const auto& order = window()->containerView()->subviews();
  EXPECT_LT(std::find(order.begin(), order.end(), text),
            std::find(order.begin(), order.end(), view("top")))
      << "the bottom view joins the top one's container behind it";
  ASSERT_EQ(text->drawItems().size(), 2u);
  EXPECT_EQ(text->drawItems()[0]->imageSource(), nullptr) << "no bitmap: a null image";
  EXPECT_EQ(text->drawItems()[1]->kind(), NXNVDrawItem::Kind::text);

  // The view is hidden and taken off its parent so that the animation has to undo both, and
  // clearing has to bring both back.
  call("hide", {nullptr, "top"});
  view("top")->removeFromSuperview();
  start({{"type", "slide_out_right"}}, {{"viewId", "js-top"}});
  EXPECT_FALSE(view("top")->isHidden());
  EXPECT_NE(view("top")->superview(), nullptr);
  // One second is longer than the default 0.3 s, so the three runs that had a view to move have
  // ended. The first of the four calls named none.
  app().advance(1);
  EXPECT_EQ(results("anim").size(), 3u) << "no answer for a call that named no view";

  call("clearAnimation", Json::array());
  EXPECT_TRUE(view("top")->isHidden()) << "hidden again";
  EXPECT_EQ(view("top")->superview(), nullptr) << "and off the screen again";
  EXPECT_EQ(made->superview(), nullptr);
  EXPECT_EQ(text->superview(), nullptr);
  EXPECT_EQ(view("top")->frame(), kFinal);
  // Time goes on after the clearing to show that no further answer comes from the cleared runs.
  app().advance(1);
  EXPECT_EQ(results("anim").size(), 3u);
}

TEST_F(NXNativeObjAnimationTest, AReleasedPluginClearsItsAnimationsAndNeverAnswers) {
  app().frame("p2");
  // The call comes from the frame "p2", while the views were made from "main"; they are still
  // there to be checked when "p2" closes.
  start({{"duration", 300}}, {{"viewId", "bottom"}}, {{"viewId", "top"}}, "p2");
  app().advance(0.1);
  ASSERT_NE(dimming(), nullptr);
  // Closes the frame 0.1 s into a run of 0.3 s, so there is still an animation to cancel.
  app().closeFrame("p2");
  EXPECT_EQ(view("bottom")->frame(), kFinal);
  EXPECT_EQ(view("top")->frame(), kFinal);
  EXPECT_EQ(dimming(), nullptr);
  EXPECT_TRUE(view("top")->layer()->animationKeys().empty());
  // Moves the clock past the planned end: a leftover animation would show as a position other than
  // the view's own.
  app().advance(1);
  EXPECT_EQ(onScreen(view("top")), kFinal);
}

}  // namespace
