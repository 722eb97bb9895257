/*
 * Tests for the full-screen image preview, from the page's arguments to the slider on screen. A
 * helper makes the call and hands back the plugin's slider, whose settings, position, zoom and
 * indicator are then read directly. Simulated swipes, pinches, taps and long presses drive it, and
 * long presses are followed to the callback of the page that opened the preview. Local images are
 * files written during setup, while remote ones come from a server on the same machine, so those
 * tests must let the event loop run until the downloads settle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/MVRAppInfo.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPageControl.h"
#include "tests/plugins/ui/NXNativeUIFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

class NXNativeUIPreviewTest : public NXNativeUIFixture {
 protected:
  // Puts three real images into the document folder, so that the relative _doc names used below
  // resolve to files that load.
  void SetUp() override {
    NXNativeUIFixture::SetUp();
    const std::filesystem::path doc = app().context()->appInfo()->documentPath();
    std::filesystem::create_directories(doc);
    for (const char* name : {"a.png", "b.png", "c.png"}) writePng(doc / name);
  }
  static void writePng(const std::filesystem::path& path) {
    const ImageBytes bytes = fixtures::halvesFile(8, 6, ".png");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The argument is the inner list of images, options and callback id. The result is the slider
  // the plugin holds once the call is done.
  Ref<NXNativeImageSliderView> preview(const Json& args) {
    call("previewImage", Json::array({nullptr, args}));
    return plugin().imageSliderView();
  }
  static Json threeImages() { return Json::array({"_doc/a.png", "_doc/b.png", "_doc/c.png"}); }
  std::string docPath(const std::string& name) {
    return (std::filesystem::path(app().context()->appInfo()->documentPath()) / name).string();
  }
  // The finger travels from x 300 to x 100 at height 400, which asks for the next image.
  void swipeLeft() {
    user({{"touch", Json::array({{300, 400, 0}, {200, 400, 50}, {100, 400, 100}})}});
  }
};

TEST_F(NXNativeUIPreviewTest, PageOptionsBecomeTheSliderSettings) {
  struct Case {
    Json args;
    long count, current;
    unsigned long indicator;
    bool loops;
    CGFloat red;  // of the backdrop
  };
  // A single text counts as a list of one image, and images of another type as none. The indicator
  // setting is 2 for "number", 0 for "none" and 1 for other values, including an unknown word or a
  // number. The start index accepts text, drops fractions (1.9 gives 1) and is limited to the last
  // image, so 9 among three images gives 2. Looping accepts both true and the text "true".
  const std::vector<Case> cases{
      {Json::array({"_doc/a.png", nullptr, "cb"}), 1, 0, 1, false, 0},
      {Json::array({threeImages(), {{"indicator", "number"}, {"current", 2}}, "cb"}), 3, 2, 2,
       false, 0},
      {Json::array({threeImages(), {{"indicator", "none"}, {"current", "1"}}, "cb"}), 3, 1, 0,
       false, 0},
      {Json::array({threeImages(), {{"indicator", "stars"}, {"loop", "true"}}, "cb"}), 3, 0, 1,
       true, 0},
      {Json::array({threeImages(), {{"indicator", 2}, {"loop", true}, {"current", 1.9}}, "cb"}), 3,
       1, 1, true, 0},
      {Json::array({threeImages(), {{"background", "#ff0000"}, {"current", 9}}, "cb"}), 3, 2, 1,
       false, 1},
      {Json::array({threeImages(), {{"background", "no colour"}}, "cb"}), 3, 0, 1, false, 0},
      {Json::array({threeImages(), "not options", "cb"}), 3, 0, 1, false, 0},
      {Json::array({threeImages()}), 3, 0, 1, false, 0},  // short: every default
      {Json::array({Json::array(), nullptr, "cb"}), 0, 0, 1, false, 0},
      {Json::array({42, nullptr, "cb"}), 0, 0, 1, false, 0},
      {"not an array", 0, 0, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    Ref<NXNativeImageSliderView> slider = preview(c.args);
    // Even unusable arguments open a slider; it then has no images and shows none.
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->superview(), window()->containerView());
    EXPECT_TRUE(CGRectEqualToRect(slider->frame(), window()->containerView()->bounds()));
    EXPECT_TRUE(slider->isFullscreen() && slider->isPreviewImage() && slider->itemsCanZooming());
    EXPECT_EQ(slider->belongTo(), 2);
    EXPECT_EQ(slider->imageCount(), c.count);
    EXPECT_EQ(slider->currentImageIndex(), c.current);
    EXPECT_EQ(slider->indicator(), c.indicator);
    EXPECT_EQ(slider->loops(), c.loops);
    // The red component is enough to tell the two outcomes apart: 1 for #ff0000, and 0 for the
    // default backdrop that an unreadable colour falls back to.
    EXPECT_DOUBLE_EQ(slider->sliderBgColor()->red(), c.red);
    EXPECT_EQ(slider->shownImage() != nullptr, c.count > 0);
    call("closePreviewImage", Json::array());
    // The test still holds the slider, so closing shows up as a missing superview and not as a
    // null reference.
    EXPECT_EQ(slider->superview(), nullptr);
  }
}

TEST_F(NXNativeUIPreviewTest, IndicatorShowsDotsOrTheNumberOfTheImage) {
  Ref<NXNativeImageSliderView> number = preview({threeImages(), {{"indicator", "number"}}, "cb"});
  ASSERT_NE(number->numberLabel(), nullptr);
  EXPECT_EQ(number->pageControl(), nullptr);
  // The label counts from one while the index counts from zero: index 0 of three images reads 1/3.
  EXPECT_EQ(number->numberLabel()->text(), "1/3");
  swipeLeft();
  EXPECT_EQ(number->numberLabel()->text(), "2/3");

  Ref<NXNativeImageSliderView> dots = preview({threeImages(), {{"current", 1}}, "cb"});
  ASSERT_NE(dots->pageControl(), nullptr);
  EXPECT_EQ(dots->pageControl()->numberOfPages(), 3);
  // Unlike the label, the dots keep the zero-based index, so the second image is page 1.
  EXPECT_EQ(dots->pageControl()->currentPage(), 1);
  Ref<NXNativeImageSliderView> none = preview({threeImages(), {{"indicator", "none"}}, "cb"});
  EXPECT_EQ(none->pageControl(), nullptr);
  EXPECT_EQ(none->numberLabel(), nullptr);
}

TEST_F(NXNativeUIPreviewTest, SwipesMoveWithinTheImagesOrWrapWhenLooping) {
  Ref<NXNativeImageSliderView> plain = preview({threeImages(), {{"current", 1}}, "cb"});
  // The mirror image of swipeLeft: moving right asks for the previous image.
  const Json back = {{"touch", Json::array({{100, 400, 0}, {200, 400, 50}, {300, 400, 100}})}};
  // Starting at index 1, the first swipe reaches 2, the last image, and the second has nowhere to
  // go.
  swipeLeft();
  swipeLeft();
  EXPECT_EQ(plain->currentImageIndex(), 2);
  // One swipe more than needed: 2 goes to 1, then to 0, and the third leaves it at 0.
  user(back);
  user(back);
  user(back);
  EXPECT_EQ(plain->currentImageIndex(), 0);

  Ref<NXNativeImageSliderView> looping =
      preview({threeImages(), {{"loop", true}, {"current", 2}}, "cb"});
  // With looping the ends are joined: index 2 moves on to 0, and the swipe back returns to 2.
  swipeLeft();
  EXPECT_EQ(looping->currentImageIndex(), 0);
  user(back);
  EXPECT_EQ(looping->currentImageIndex(), 2);
}

TEST_F(NXNativeUIPreviewTest, PinchZoomsWithinBoundsAndANewImageStartsPlain) {
  Ref<NXNativeImageSliderView> slider = preview({threeImages(), nullptr, "cb"});
  user({{"pinch", {195, 400}}, {"scale", 2}, {"ms", 200}});
  // A simulated pinch comes only near its target, hence the tolerance. The two later pinches
  // overshoot the limits and are clamped, so those values can be compared exactly.
  EXPECT_NEAR(slider->zoomScale(), 2, 0.05);
  user({{"pinch", {195, 400}}, {"scale", 10}, {"ms", 200}});
  EXPECT_DOUBLE_EQ(slider->zoomScale(), NXNativeImageSliderView::kMaxZoom);
  swipeLeft();  // a zoomed image pans rather than turns
  EXPECT_EQ(slider->currentImageIndex(), 0);
  // Shrinking to the minimum ends the panning state, so the next swipe turns the page again.
  user({{"pinch", {195, 400}}, {"scale", 0.01}, {"ms", 200}});
  EXPECT_DOUBLE_EQ(slider->zoomScale(), NXNativeImageSliderView::kMinZoom);
  swipeLeft();
  EXPECT_EQ(slider->currentImageIndex(), 1);
}

TEST_F(NXNativeUIPreviewTest, EveryLongPressAnswersTheKeptCallbackWithTheImageShown) {
  preview({threeImages(), nullptr, "press"});
  user({{"longPress", {195, 400}}, {"ms", 800}});
  swipeLeft();
  user({{"longPress", {195, 400}}, {"ms", 800}});
  const Json results = app().results("press");
  ASSERT_EQ(results.size(), 2u);
  // The url is repeated as the page wrote it, while the path is the resolved file. Both presses
  // arrive under one id, which works only because the callback is kept after the first answer.
  EXPECT_EQ(results[0]["message"],
            (Json{{"index", 0}, {"url", "_doc/a.png"}, {"path", docPath("a.png")}}));
  EXPECT_EQ(results[1]["message"],
            (Json{{"index", 1}, {"url", "_doc/b.png"}, {"path", docPath("b.png")}}));
  EXPECT_TRUE(results[1]["keepCallback"].get<bool>());
  // The long press did not end the preview; a tap does.
  Ref<NXNativeImageSliderView> slider = plugin().imageSliderView();
  ASSERT_NE(slider->superview(), nullptr);
  user({{"tap", {195, 400}}});
  EXPECT_EQ(slider->superview(), nullptr);
  call("closePreviewImage", Json::array());  // nothing on screen: nothing happens
}

TEST_F(NXNativeUIPreviewTest, ALongPressAnswersThePageThatOpenedThePreview) {
  // An earlier preview of another page, already closed, keeps its entry in the table.
  plugin().previewImage(
      NXMethod::make(Json::array({nullptr, {threeImages(), nullptr, "aaa"}}), "a-page"));
  call("closePreviewImage", Json::array());
  // Called on the plugin directly, so that each preview can name its own page. The closed
  // preview's id and page come first both in time and in the alphabet, so a lookup that settled
  // for such an entry would answer "aaa" instead of the page now showing.
  plugin().previewImage(
      NXMethod::make(Json::array({nullptr, {threeImages(), nullptr, "zzz"}}), "z-page"));
  app().runUntilIdle();
  user({{"longPress", {195, 400}}, {"ms", 800}});
  EXPECT_EQ(app().results("aaa").size(), 0u);
  EXPECT_EQ(app().results("zzz").size(), 1u);
}

TEST_F(NXNativeUIPreviewTest, PathsOutsideTheApplicationShowNothingAndNameNoFile) {
  // Three ways of having no file: an absolute path outside the application, a relative one that
  // climbs out of the document folder, and a name inside it that does not exist.
  preview(
      {Json::array({"/etc/passwd", "_doc/../../../../x.png", "_doc/missing.png"}), nullptr, "p"});
  // Presses once on each image. The swipe after the third press has no further image to go to,
  // which does no harm because the loop ends there.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plugin().imageSliderView()->shownImage(), nullptr);
    user({{"longPress", {195, 400}}, {"ms", 800}});
    swipeLeft();
  }
  const Json results = app().results("p");
  // A press is answered even when no image is shown; the empty path tells the page that there is
  // no file.
  ASSERT_EQ(results.size(), 3u);
  for (const Json& result : results) EXPECT_EQ(result["message"]["path"], "");
}

TEST_F(NXNativeUIPreviewTest, RemoteImagesAreDownloadedAndTheCopyIsReported) {
  LoopbackHttpServer server;
  LoopbackHttpServer::Response png;
  png.headers = {{"Content-Type", "image/png"}};
  const ImageBytes bytes = fixtures::halvesFile(8, 6, ".png");
  png.body.assign(bytes.begin(), bytes.end());
  server.route("/p.png", png);
  // One route answers with text under an image name, and none.png has no route at all, which gives
  // the two kinds of failed download checked at the end.
  server.route("/junk.png", LoopbackHttpServer::Response::text("not an image"));

  Ref<NXNativeImageSliderView> slider = preview(
      {Json::array({server.url("/p.png"), server.url("/junk.png"), server.url("/none.png")}),
       {{"loop", true}},
       "net"});
  // Downloads finish on the event loop, so it has to run before anything can be checked. The
  // assertion after the waits repeats this condition, so that a download that never arrived fails
  // there and not in the long press.
  loop().runUntil([&] { return slider->shownImage() != nullptr; }, 3);
  loop().runUntil([&] { return slider->imagePath(1).empty() && slider->imagePath(2).empty(); }, 3);
  ASSERT_NE(slider->shownImage(), nullptr);
  user({{"longPress", {195, 400}}, {"ms", 800}});
  const Json first = app().results("net").at(0)["message"];
  EXPECT_EQ(first["url"], server.url("/p.png"));
  // The path names the local copy, whose bytes must equal those served; the url still names the
  // remote address.
  EXPECT_EQ(fixtures::readBytes(first["path"].get<std::string>()), bytes);
  EXPECT_TRUE(slider->imagePath(1).empty());  // not an image: its copy is gone
  EXPECT_TRUE(slider->imagePath(2).empty());  // 404
}

}  // namespace
