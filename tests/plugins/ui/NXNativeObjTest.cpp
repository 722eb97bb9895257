/*
 * Checks the native views that a page makes and controls through calls: their draw items, styles,
 * input fields, touches, fonts, title bars, animations and image sliders. Most tests make the view
 * "nv" first and then address it by that id as the second argument. Changes are sent as plain
 * calls and checked on the view object, in a rendered picture or through a synchronous query.
 * Events and the ends of animations arrive on callback ids once the application has been run on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/KJPathUtil.h"
#include "host/MVRCore.h"
#include "host/NXNativeImageSliderView.h"
#include "host/NXNativeNavigationbar.h"
#include "host/NXNativeView.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIViewRenderer.h"
#include "plugins/ui/NXNativeObj.h"
#include "tests/plugins/ui/NXUIFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

using fixtures::pixelAt;
using fixtures::Rgb;
using Json = nlohmann::ordered_json;
using Kind = NXNVDrawItem::Kind;

Json box(double left, double top, double width, double height) {
  return {{"left", left}, {"top", top}, {"width", width}, {"height", height}};
}

class NXNativeObjTest : public NXUIFixture {
 protected:
  Json features() const override { return Json{{"UI", "NXUI"}, {"NativeObj", "NXNativeObj"}}; }

  void call(const std::string& action, Json arguments, const std::string& caller = "main") {
    app().call("NativeObj." + action, std::move(arguments), caller);
  }
  // The answer is JSON text, so the tests compare with "true", "null" or a string that has its own
  // quotes.
  std::string sync(const std::string& action, Json arguments) {
    return app().callSync("NativeObj." + action, std::move(arguments));
  }
  Ref<NXNativeView> view(const std::string& nativeID) {
    return std::dynamic_pointer_cast<NXNativeView>(window()->nativeViews().viewByID(nativeID));
  }
  // A view "nv" over the top of the screen with the items drawn on it.
  Ref<NXNativeView> made(Json items = Json::array()) {
    // The view gets the script id "js" and the native id "nv". It is not on screen until `show` is
    // called.
    call("View", {"js", "nv", box(0, 0, 200, 100), std::move(items)});
    return view("nv");
  }
  std::vector<Kind> kinds(const Ref<NXNativeView>& nv) {
    std::vector<Kind> out;
    for (const auto& item : nv->drawItems()) out.push_back(item->kind());
    return out;
  }
};

TEST_F(NXNativeObjTest, DrawItemsAreTakenByTagInOrder) {
  // Ten entries give eight items: the unknown tag "video" and the plain string are left out, so
  // the input is items[7]. Tags ignore case, and an entry with a source but no tag is an image.
  // Rectangle styles may be a dictionary or JSON text and take precedence over `color`; the value
  // 5 is neither, so the colour is used.
  auto nv = made({
      {{"tag", "RECT"}, {"id", "r1"}, {"position", box(0, 0, 10, 10)}},
      {{"tag", "rect"}, {"rectStyles", "{\"color\":\"#00FF00\",\"radius\":3}"}},
      {{"tag", "rect"}, {"rectStyles", {{"color", "#0000FF"}}}, {"color", "#FF0000"}},
      {{"tag", "rect"}, {"rectStyles", 5}, {"color", "#FF0000"}},
      {{"src", "_www/none.png"}, {"id", 7}},
      {{"tag", "video"}},
      "not an item",
      {{"tag", "Font"}, {"text", "a"}, {"textStyles", {{"size", 12}}}},
      {{"tag", "richtext"}, {"text", "<b>b</b>"}},
      {{"tag", "input"}, {"id", "in"}, {"inputStyles", {{"placeholder", "name"}}}},
  });
  ASSERT_NE(nv, nullptr);
  EXPECT_EQ(kinds(nv), (std::vector<Kind>{Kind::rect, Kind::rect, Kind::rect, Kind::rect,
                                          Kind::image, Kind::text, Kind::text, Kind::input}));
  const auto& items = nv->drawItems();
  EXPECT_EQ(items[0]->drawID(), "r1");
  EXPECT_EQ(items[0]->styles(), "#FFFFFF") << "no styles and no colour";
  EXPECT_EQ(items[1]->styles(), (Json{{"color", "#00FF00"}, {"radius", 3}}));
  EXPECT_EQ(items[2]->styles(), (Json{{"color", "#0000FF"}}));
  EXPECT_EQ(items[3]->styles(), "#FF0000");
  EXPECT_EQ(items[4]->drawID(), std::nullopt) << "a draw id is a string";
  EXPECT_EQ(items[4]->imageSource(), nullptr) << "a missing file draws nothing";
  // The item also gets "wid", the id of the frame that made the call.
  EXPECT_EQ(items[7]->styles(), (Json{{"placeholder", "name"}, {"wid", "main"}}));
  EXPECT_EQ(nv->identity(), "view");
}

TEST_F(NXNativeObjTest, DrawCallsReadTheDrawIdOnlyAtTheirFullLength) {
  auto nv = made();
  const std::optional<std::string> none, d("d");
  struct Case {
    const char* action;
    Json arguments;
    Kind kind;
    std::optional<std::string> drawID;
  };
  // The draw id is the last argument and may be absent. For rectangles, inputs and bitmaps a row
  // with it and one without it differ by nothing else, so a call that read the wrong position
  // would show.
  const std::vector<Case> cases{
      {"drawText", {nullptr, "nv", "t", box(0, 0, 50, 20), {{"size", 10}}}, Kind::text, none},
      {"drawRichText", {nullptr, "nv", "t", box(0, 0, 50, 20), nullptr, "d"}, Kind::text, d},
      {"view_drawRect", {nullptr, "nv", "#FF0000", box(0, 0, 5, 5)}, Kind::rect, none},
      {"view_drawRect", {nullptr, "nv", "#FF0000", box(0, 0, 5, 5), "d"}, Kind::rect, d},
      {"drawInput", {nullptr, "nv", box(0, 0, 50, 20), nullptr}, Kind::input, none},
      {"drawInput", {nullptr, "nv", box(0, 0, 50, 20), nullptr, "d"}, Kind::input, d},
      {"drawBitmap", {nullptr, "nv", "_www/a.png", nullptr, box(0, 0, 5, 5)}, Kind::image, none},
      {"drawBitmap", {nullptr, "nv", "_www/a.png", nullptr, box(0, 0, 5, 5), "d"}, Kind::image, d},
      {"view_clearRect", {nullptr, "nv", box(0, 0, 5, 5)}, Kind::clear, none},
  };
  for (const auto& c : cases) {
    // Empties the view so that the item found afterwards can only come from this call.
    nv->resetDraw();
    call(c.action, c.arguments);
    ASSERT_EQ(kinds(nv), std::vector<Kind>{c.kind}) << c.action;
    EXPECT_EQ(nv->drawItems()[0]->drawID(), c.drawID) << c.action << " " << c.arguments.dump();
  }
  nv->resetDraw();
  call("drawText", {nullptr, "nv", "t", box(0, 0, 50, 20), {{"size", 10}}, "d"});
  EXPECT_EQ(nv->drawItems()[0]->styles(), (Json{{"size", 10}, {"wid", "main"}}));
  // The count stays at the one text drawn before, so the call for an unknown view has not landed
  // on "nv".
  call("view_drawRect", {nullptr, "other", "#FF0000", box(0, 0, 5, 5), "e"});
  EXPECT_EQ(nv->drawItems().size(), 1u) << "an id that names no view";
}

TEST_F(NXNativeObjTest, AShownViewDrawsItsItemsInSnapshots) {
  auto nv = made({{{"tag", "rect"}, {"color", "#FF0000"}, {"position", box(10, 10, 50, 50)}},
                  {{"tag", "font"},
                   {"text", "Hello"},
                   {"textStyles", {{"size", 20}}},
                   {"position", box(10, 70, 150, 30)}}});
  EXPECT_EQ(sync("isVisible", {nullptr, "nv"}), "false") << "not on screen yet";
  call("show", {nullptr, "nv"});
  EXPECT_EQ(sync("isVisible", {nullptr, "nv"}), "true");
  // At scale 1 a pixel is a point, and the view lies at the container's origin, so the item
  // positions can be used directly. The rectangle spans 10 to 60, which puts (35, 35) at its
  // centre.
  VipsImageRef image = UIViewRenderer::imageOfView(window()->containerView(), 1)->pixels();
  EXPECT_EQ(pixelAt(image, 35, 35), (Rgb{255, 0, 0}));
  // Row 85 is the middle of the text's box, which runs from 70 to 100. Counting dark pixels along
  // it proves that glyphs were drawn without depending on their exact shapes.
  int dark = 0;
  for (int x = 10; x < 160; ++x) dark += pixelAt(image, x, 85)[0] < 128 ? 1 : 0;
  EXPECT_GT(dark, 3) << "the text crosses its middle line";

  // The cleared area reaches from 0 to 100 across and 0 to 65 down and so covers the whole red
  // rectangle, but not the text.
  call("view_clearRect", {nullptr, "nv", box(0, 0, 100, 65)});
  image = UIViewRenderer::imageOfView(window()->containerView(), 1)->pixels();
  EXPECT_NE(pixelAt(image, 35, 35), (Rgb{255, 0, 0}));

  call("hide", {nullptr, "nv"});
  EXPECT_EQ(sync("isVisible", {nullptr, "nv"}), "false");
  // An unknown view gives null, which a page can tell from the "false" of a hidden one.
  EXPECT_EQ(sync("isVisible", {nullptr, "none"}), "null");
  call("view_close", {nullptr, "nv"});
  EXPECT_EQ(view("nv"), nullptr);
}

TEST_F(NXNativeObjTest, ViewsAreDescribedRestyledAndMadeForFrames) {
  made();
  // In the answer `id` is the script id and `uuid` the native one, and the styles come back as
  // they were given.
  EXPECT_EQ(
      Json::parse(sync("getViewById", {"js"})),
      (Json{{"id", "js"}, {"uuid", "nv"}, {"type", "view"}, {"styles", box(0, 0, 200, 100)}}));
  EXPECT_EQ(sync("getViewById", {"nobody"}), "null");
  call("show", {nullptr, "nv"});
  call("setStyle", {nullptr, "nv", {{"top", 40}, {"height", 10}}});
  EXPECT_DOUBLE_EQ(view("nv")->frame().origin.y, 40);
  // Styles have to be a dictionary; text in the manner of CSS is ignored and the view stays where
  // it was.
  call("setStyle", {nullptr, "nv", "top: 0"});
  EXPECT_DOUBLE_EQ(view("nv")->frame().origin.y, 40) << "styles that are no dictionary";
  call("updateFromHtml", {nullptr, "nv", {{"position", {{"top", 5}}}}});
  EXPECT_DOUBLE_EQ(view("nv")->frame().origin.y, 5);

  // The string among the entries is passed over. The new view gets a generated native id, so it is
  // found by its script id, and its parent is the calling frame rather than the window's
  // container.
  call("crateSubNViews", {{{"id", "sub"},
                           {"styles", box(0, 0, 20, 20)},
                           {"tags", {{{"tag", "rect"}, {"color", "#00FF00"}}}}},
                          "skipped"});
  auto sub = std::dynamic_pointer_cast<NXNativeView>(window()->nativeViews().viewByJSID("sub"));
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->nativeID().starts_with("N__nativeView"));
  EXPECT_EQ(sub->superview(), frame("main"));
  EXPECT_EQ(sub->drawItems().size(), 1u);
  // The new tag is added to the existing item instead of replacing it, which makes two. The entry
  // for an unknown id changes nothing.
  call("updateSubNViews",
       {{{"id", "sub"}, {"styles", box(0, 30, 20, 20)}, {"tags", {{{"tag", "font"}}}}},
        {{"id", "nobody"}}});
  EXPECT_DOUBLE_EQ(sub->frame().origin.y, 30);
  EXPECT_EQ(sub->drawItems().size(), 2u);
}

TEST_F(NXNativeObjTest, InputsTakeFocusOnlyFromNumbersAndAnswerTheirText) {
  auto nv = made({{{"tag", "input"}, {"id", "in"}, {"position", box(0, 0, 100, 30)}}});
  // The field has to be in a window before it can take the focus.
  putOnScreen();
  call("show", {nullptr, "nv"});
  auto input = std::dynamic_pointer_cast<NXNVInputControl>(nv->getDrawByID("in"));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->slaveView()->superview(), nv);
  // The string "1" must not count as a true value, while the number 1 just below does.
  call("setInputFocusById", {nullptr, "nv", "in", "1"});
  EXPECT_EQ(sync("getInputFocusById", {nullptr, "nv", "in"}), "false");
  call("setInputFocusById", {nullptr, "nv", "in", 1});
  EXPECT_EQ(sync("getInputFocusById", {nullptr, "nv", "in"}), "true");
  input->slaveView()->insertText("typed");
  EXPECT_EQ(sync("getInputValueById", {nullptr, "nv", "in"}), "\"typed\"");
  EXPECT_EQ(sync("getInputValueById", {nullptr, "nv", "none"}), "null");
  // A draw id is a string, so the number 3 finds no field and gives the same "false" as a field
  // without focus.
  EXPECT_EQ(sync("getInputFocusById", {nullptr, "nv", 3}), "false");
  // Resetting takes the text field off the view, and `restore` puts the same field back. The
  // test's pointer keeps the control alive in between.
  nv->resetDraw();
  EXPECT_EQ(input->slaveView()->superview(), nullptr) << "a reset takes the field away";
  nv->restore();
  EXPECT_EQ(input->slaveView()->superview(), nv);
}

TEST_F(NXNativeObjTest, TapsReportClicksInViewPointsUnlessTheViewLetsThemThrough) {
  putOnScreen();
  made();
  call("show", {nullptr, "nv"});
  call("addEventListener", {nullptr, "nv", "click", "clicks"});
  ASSERT_TRUE(UITouchSimulator::tap(CGPoint{30, 40}));
  // The click is reported through the application's queue, so it has to run before the answer can
  // be read.
  app().runUntilIdle();
  Json answers = results("clicks");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["message"], (Json{{"x", 30}, {"y", 40}}));
  // The callback stays registered after an answer, so later taps are reported on the same id.
  EXPECT_EQ(answers[0]["keepCallback"], true);

  // The rectangle covers 0 to 20 both ways: the tap at (30, 40) misses it and the one at (10, 10)
  // hits, which brings the total from one to two.
  call("setTouchEventRect", {nullptr, "nv", box(0, 0, 20, 20)});
  UITouchSimulator::tap(CGPoint{30, 40});
  UITouchSimulator::tap(CGPoint{10, 10});
  app().runUntilIdle();
  EXPECT_EQ(results("clicks").size(), 2u) << "outside the touch rectangle nothing is heard";

  // The view stays visible but no longer takes touches, so a hit test at the same point has to
  // find something inside the frame below.
  call("interceptTouchEvent", {nullptr, "nv", false});
  auto root = window()->containerView();
  EXPECT_NE(root->hitTest_withEvent(CGPoint{10, 10}, nullptr), view("nv"));
  EXPECT_EQ(root->hitTest_withEvent(CGPoint{10, 10}, nullptr)->isDescendantOfView(frame("main")),
            true)
      << "the tap reaches the frame below";
}

TEST_F(NXNativeObjTest, AFontFileIsRegisteredOnceAndAFailedOneKeepsTheStyles) {
  auto nv = made();
  const std::string doc = KJPathUtil::h5Path2SysPath_basePath_context("_doc/", "", app().context());
  std::filesystem::create_directories(doc);
  // Uses a font installed on the system, so the test needs DejaVu Serif at this path. The copy
  // replaces one left by an earlier run.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", doc + "/serif.ttf",
                             std::filesystem::copy_options::overwrite_existing);
  std::ofstream(doc + "/bad.ttf") << "no font";
  call("drawText", {nullptr, "nv", "a", box(0, 0, 9, 9), {{"fontSrc", "_doc/serif.ttf"}}});
  EXPECT_EQ(nv->drawItems().back()->styles().value("family", ""), "DejaVu Serif");
  // The record of a registered font is kept under the resolved system path, not under the path
  // that the page gave.
  const std::string system =
      KJPathUtil::h5Path2SysPath_basePath_context("_doc/serif.ttf", "", app().context());
  EXPECT_EQ(MVRCore::getItemForKey(system).value("name", ""), "DejaVu Serif");
  // The made-up family name does not occur in the font file, so finding it in the next item shows
  // that the stored record was read.
  MVRCore::setItem_forKey({{"name", "Stored Family"}}, system);
  call("drawText", {nullptr, "nv", "a", box(0, 0, 9, 9), {{"fontSrc", "_doc/serif.ttf"}}});
  EXPECT_EQ(nv->drawItems().back()->styles().value("family", ""), "Stored Family")
      << "the stored record is used, not a second registration";
  // None of these gives a font: the styles keep `fontSrc` and `size`, get the usual "wid", and no
  // family is added.
  for (const char* bad : {"_doc/bad.ttf", "/etc/passwd", "_doc/missing.ttf"}) {
    call("drawText", {nullptr, "nv", "a", box(0, 0, 9, 9), {{"fontSrc", bad}, {"size", 9}}});
    EXPECT_EQ(nv->drawItems().back()->styles(),
              (Json{{"fontSrc", bad}, {"size", 9}, {"wid", "main"}}))
        << bad;
  }
}

TEST_F(NXNativeObjTest, TitleBarsSitAtTheFramesTopAndAreRestyledInPlace) {
  // The frame id is the fourth argument; a title bar cannot be made without a frame to put it in.
  call("Navigationbar", {nullptr, "bar", {{"titleText", "T"}}});
  EXPECT_EQ(view("bar"), nullptr) << "no frame id";
  // The given top of 300 has no effect: the bar is placed at the frame's origin, takes its full
  // width and is 44 pt high.
  call("Navigationbar",
       {nullptr,
        "bar",
        {{"titleText", "Title"},
         {"backgroundColor", "#0000FF"},
         {"top", 300},
         {"tags", {{{"tag", "rect"}, {"color", "#FF0000"}, {"position", box(0, 0, 10, 44)}}}}},
        "main"});
  auto bar = std::dynamic_pointer_cast<NXNativeNavigationbar>(view("bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->superview(), frame("main"));
  EXPECT_EQ(bar->frame(), (CGRect{{0, 0}, {frame("main")->bounds().size.width, 44}}));
  // The red tag covers the first 10 pt, so x = 5 lies in it and x = 30 shows the bar's own blue.
  // Both points keep clear of the title.
  VipsImageRef image = UIViewRenderer::imageOfView(bar, 1)->pixels();
  EXPECT_EQ(pixelAt(image, 5, 22), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixelAt(image, 30, 5), (Rgb{0, 0, 255}));

  // A second call with the same id finds the existing bar and restyles it, so pointers to it stay
  // valid.
  call("Navigationbar", {nullptr, "bar", {{"titleText", "New"}}, "main"});
  EXPECT_EQ(view("bar"), bar) << "no second bar";
  EXPECT_EQ(bar->styles()["titleText"], "New");
  EXPECT_EQ(bar->frame().size.height, 44);
}

TEST_F(NXNativeObjTest, AnimationsAnswerAtTheirEndAndDragActionsShowHideAndClose) {
  made();
  call("show", {nullptr, "nv"});
  call("view_animate", {nullptr, "nv", {{"type", "fade-out"}, {"duration", 300}}, "anim"});
  // A third of the way through the 300 ms the opacity has begun to fall, but nothing may have been
  // answered yet.
  app().advance(0.1);
  EXPECT_TRUE(results("anim").empty());
  EXPECT_LT(view("nv")->layer()->presentationLayer()->opacity(), 1);
  app().advance(0.5);
  ASSERT_EQ(results("anim").size(), 1u);
  EXPECT_EQ(results("anim")[0]["message"], 0);
  EXPECT_TRUE(view("nv")->isHidden()) << "a leaving word hides the view";
  // The fade ends with the view hidden and its alpha back at 1; if alpha stayed at 0, the view
  // would remain invisible when shown again.
  EXPECT_DOUBLE_EQ(view("nv")->alpha(), 1);

  auto& plugin =
      dynamic_cast<NXNativeObj&>(*MVRPluginDispatcher::pluginFor(app().frame("main"), "NativeObj"));
  // The action numbers are 2 for show, 3 for hide and 4 for close. Action 4 on the frame and the
  // unknown number 5 must both leave "nv" in place, which is why the real close comes last.
  plugin.drag_view_doAction(view("nv"), 2);
  EXPECT_FALSE(view("nv")->isHidden());
  plugin.drag_view_doAction(view("nv"), 3);
  EXPECT_TRUE(view("nv")->isHidden());
  plugin.drag_view_doAction(frame("main"), 4);
  plugin.drag_view_doAction(view("nv"), 5);
  EXPECT_NE(view("nv"), nullptr);
  plugin.drag_view_doAction(view("nv"), 4);
  EXPECT_EQ(view("nv"), nullptr);
}

TEST_F(NXNativeObjTest, ASliderMadeThroughViewTakesItsImagesFromItsStyles) {
  Json styles = box(0, 0, 200, 100);
  // The fifth argument of the call below chooses the slider; its pictures and the index of the
  // first one shown are read from these extra styles.
  styles["images"] = {"_www/a.png", "_www/b.png"};
  styles["current"] = 1;
  call("View", {"s", "slider", styles, Json::array(), "ImageSlider"});
  auto slider = std::dynamic_pointer_cast<NXNativeImageSliderView>(view("slider"));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->imageCount(), 2);
  EXPECT_EQ(sync("currentImageIndex", {nullptr, "slider"}), "1");
  call("addImages", {nullptr, "slider", {"_www/c.png"}});
  EXPECT_EQ(slider->imageCount(), 3);
  EXPECT_EQ(sync("currentImageIndex", {nullptr, "slider"}), "1") << "appending keeps the place";
  // Replacing the pictures starts again at index 0. The old index of 1 would lie outside the new
  // list of one.
  call("setImages", {nullptr, "slider", {"_www/c.png"}});
  EXPECT_EQ(slider->imageCount(), 1);
  EXPECT_EQ(sync("currentImageIndex", {nullptr, "slider"}), "0");

  // A plain view accepts the call without effect and answers null for the index, just as for a
  // view that does not exist.
  made();
  call("setImages", {nullptr, "nv", {"_www/c.png"}});
  EXPECT_EQ(sync("currentImageIndex", {nullptr, "nv"}), "null") << "a plain view is no slider";
}

}  // namespace
