/*
 * Checks the size, text, outline and drawing of the label and callout views. A model goes in
 * through setModel or setAnnotation, the view measures its text, and the resulting frames, arcs or
 * pixels are compared with worked numbers. Text measuring is replaced by a fixed formula, so the
 * expected sizes do not depend on installed fonts. That replacement is global and captures the
 * fixture, so TearDown must take it out before the fixture is gone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewRenderer.h"
#include "plugins/location/nativemap/ZVMapCalloutView.h"
#include "plugins/location/nativemap/ZVMapLabel.h"
#include "plugins/location/nativemap/ZVMapTextMeasurer.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {
// Fixed metrics: each character half the font size wide, lines one point taller than the
// font, wrapped at the width given.
class ZVMapLabelViewsTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    UIScreen::resetForTesting();
    ZVMapTextMeasurer::setMeasureForTesting(
        [this](const std::string& text, double fontSize, double width) {
          // One entry per measuring call, which shows both the wrap width asked for and whether a
          // view measured at all.
          widths_.push_back(width);
          const double line = double(text.size()) * fontSize / 2;
          // At least one line, so empty text still has a height. For 120 characters at size 16 the
          // line is 960 wide and splits into ceil(960 / width) lines.
          const double lines = std::max(1.0, std::ceil(line / width));
          return CGSize{std::min(line, width), lines * (fontSize + 1)};
        });
  }
  void TearDown() override {
    ZVMapTextMeasurer::setMeasureForTesting({});
    UIKitFixture::TearDown();
  }

  static Ref<ZVMapLabelModel> labelModel(const std::string& content) {
    auto model = objc_new<ZVMapLabelModel>();
    model->content = content;
    model->fontSize = 16;
    model->textAlign = 1;
    return model;
  }
  static Ref<ZVMapLabel> label(const Ref<ZVMapLabelModel>& model) {
    auto view = objc_new<ZVMapLabel>();
    view->initWithFrame({});
    EXPECT_EQ(view->subviews().size(), 1u);  // one title label, though init ran first
    view->setModel(model);
    return view;
  }
  static Ref<ZVMapMarkerModel> marker(const std::string& title) {
    auto model = objc_new<ZVMapMarkerModel>();
    model->title = title;
    return model;
  }
  static Ref<ZVMapCalloutModel> calloutModel(const std::string& content) {
    auto callout = objc_new<ZVMapCalloutModel>();
    callout->content = content;
    callout->fontSize = 16;
    callout->padding = 4;
    callout->borderWidth = 1;
    callout->borderRadius = 4;
    callout->bgColor = UIColor::redColor();
    callout->borderColor = UIColor::blueColor();
    callout->textAlign = 1;
    return callout;
  }
  static Ref<ZVMapCalloutView> callout(const Ref<ZVMapMarkerModel>& model) {
    auto view = objc_new<ZVMapCalloutView>();
    view->initWithFrame({});
    view->setAnnotation(model);
    return view;
  }

  std::vector<double> widths_;
};

void expectRect(CGRect rect, double x, double y, double width, double height) {
  EXPECT_EQ(rect.origin.x, x);
  EXPECT_EQ(rect.origin.y, y);
  EXPECT_EQ(rect.size.width, width);
  EXPECT_EQ(rect.size.height, height);
}

TEST_F(ZVMapLabelViewsTest, LabelSizesFromItsModelOrItsText) {
  auto sized = labelModel("a long label text");
  sized->width = 80;
  sized->height = 30;
  expectRect(label(sized)->frame(), 0, 0, 80, 30);

  // "abcde" measures 40 x 17; padding 4 and border 1 add 5 on every side.
  auto padded = labelModel("abcde");
  padded->padding = 4;
  padded->borderWidth = 1;
  padded->alpha = 0.7;
  auto view = label(padded);
  expectRect(view->frame(), 0, 0, 50, 27);
  expectRect(view->titleLabel()->frame(), 5, 5, 40, 17);
  EXPECT_EQ(view->titleLabel()->text(), "abcde");
  EXPECT_DOUBLE_EQ(view->alpha(), 0.7);

  auto empty = labelModel("");
  empty->width = 80;  // only one side given
  // One side alone is not enough, and with no text to measure the label falls back to 50 by 50.
  expectRect(label(empty)->frame(), 0, 0, 50, 50);
}

TEST_F(ZVMapLabelViewsTest, CalloutAddsThePointerAndFallsBackToTheTitleAndDefaults) {
  auto model = marker("ignored");
  model->callout = calloutModel("abcde");
  auto view = callout(model);
  expectRect(view->frame(), 0, 0, 50, 32);
  expectRect(view->titleLabel()->frame(), 5, 5, 40, 17);
  EXPECT_EQ(view->title(), "abcde");

  // No callout model: the title in 14-point black centred text on white, no border.
  auto plain = callout(marker("abcd"));
  // Four characters at size 14 measure 4 * 7 = 28 by 15, and the pointer adds 5, giving 20.
  expectRect(plain->frame(), 0, 0, 28, 20);
  EXPECT_EQ(plain->titleLabel()->text(), "abcd");
  EXPECT_EQ(plain->titleLabel()->font()->pointSize(), 14);
  EXPECT_EQ(plain->titleLabel()->textAlignment(), NSTextAlignmentCenter);
  EXPECT_TRUE(plain->titleLabel()->textColor()->isEqual(UIColor::blackColor()));

  expectRect(callout(marker(""))->frame(), 0, 0, 50, 50);
}

TEST_F(ZVMapLabelViewsTest, LongTextWrapsAtTheScreenWidthLessPaddingAndBorder) {
  const double screen = UIScreen::mainScreen()->bounds().size.width;
  auto model = marker("");
  model->callout = calloutModel(std::string(120, 'x'));
  auto view = callout(model);
  EXPECT_EQ(widths_.back(), screen - 10);
  EXPECT_EQ(view->frame().size.width, screen);
  // The three lines hold for screens from 330 up to just under 490 points wide, where 960 /
  // (screen - 10) rounds up to 3. Padding and border add 10, the pointer 5.
  EXPECT_EQ(view->frame().size.height, 3 * 17 + 10 + 5);
}

TEST_F(ZVMapLabelViewsTest, TheSameMarkerIsLaidOutAgainOnlyWhenItChanged) {
  auto model = marker("");
  model->callout = calloutModel("abcde");
  auto view = callout(model);
  const std::size_t measured = widths_.size();
  view->setAnnotation(model);
  EXPECT_EQ(widths_.size(), measured);

  // The model is changed in place, so the view is given the same pointer as before and has to
  // notice the new values. Eight characters measure 64, plus 10 makes 74.
  model->callout->content = "abcdefgh";
  model->callout->bgColor = UIColor::greenColor();
  view->setAnnotation(model);
  EXPECT_EQ(view->title(), "abcdefgh");
  EXPECT_EQ(view->frame().size.width, 74);
}

// Corner centres sit the radius inside edges that run half the border in (the bottom a whole
// border up); the callout's pointer (10 wide, 5 high) hangs at the bottom centre.
TEST_F(ZVMapLabelViewsTest, OutlinesRunClockwiseThroughCornersAndPointer) {
  auto padded = labelModel("abcde");
  padded->padding = 4;
  padded->borderWidth = 1;
  padded->borderRadius = 4;
  using Vertex = std::tuple<double, double, double>;  // centre x, centre y, radius
  auto vertices = [](const Ref<UIBezierPath>& path) {
    std::vector<Vertex> list;
    // Corners are arcs; the three points of the pointer also appear in the list, as arcs of radius
    // 0.
    for (const UIBezierPath::Arc& arc : path->arcs()) {
      list.emplace_back(arc.center.x, arc.center.y, arc.radius);
    }
    return list;
  };
  // In the 50 by 27 label the right centre is 50 - 0.5 - 4 = 45.5, the left 0.5 + 4 = 4.5 and the
  // lower 27 - 1 - 4 = 22.
  EXPECT_EQ(vertices(label(padded)->outline()),
            (std::vector<Vertex>{{45.5, 22, 4}, {4.5, 22, 4}, {4.5, 4.5, 4}, {45.5, 4.5, 4}}));

  auto model = marker("");
  model->callout = calloutModel("abcde");
  // The bubble's bottom edge is at 27 - 1 = 26. The pointer leaves it at 30, reaches its tip at
  // 25, 26 + 5 = 31, and returns at 20.
  EXPECT_EQ(vertices(callout(model)->outline()), (std::vector<Vertex>{{45.5, 22, 4},
                                                                      {30, 26, 0},
                                                                      {25, 31, 0},
                                                                      {20, 26, 0},
                                                                      {4.5, 22, 4},
                                                                      {4.5, 4.5, 4},
                                                                      {45.5, 4.5, 4}}));
}

TEST_F(ZVMapLabelViewsTest, CalloutDrawsItsBubbleAndPointerOnlyWhileItHasAMarker) {
  auto model = marker("");
  model->callout = calloutModel("abcdefghij");  // 90 x 32
  auto view = callout(model);
  const fixtures::Rgb red{255, 0, 0};
  // Each call renders the view afresh at scale 1, so view points and image pixels coincide and
  // later calls see the current state.
  auto isRed = [&](int x, int y) {
    auto image = UIViewRenderer::imageOfView(view, 1);
    return image != nullptr && fixtures::near(fixtures::pixelAt(image->pixels(), x, y), red, 10);
  };
  EXPECT_TRUE(isRed(20, 3));    // inside the padding
  EXPECT_TRUE(isRed(45, 28));   // the pointer
  EXPECT_FALSE(isRed(10, 30));  // beside it
  // Releases the test's reference to the marker. The bubble must vanish without another
  // setAnnotation, so the view may not keep the marker alive itself.
  model.reset();
  EXPECT_FALSE(isRed(20, 3));
}
}  // namespace
