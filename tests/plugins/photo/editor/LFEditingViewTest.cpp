/*
 * Drives the crop view with pictures of known size in a 375x667 frame and reads back rectangles,
 * label text, listener counts and rendered pixels. The fixture builds a view with a listener and a
 * picture; a test then opens the crop tool, changes zoom, ratio or rotation through the view's
 * methods, and compares the grid's rectangle with the clipping view's frame. Ratio changes, turns
 * and gesture ends finish on the fixture's loop, so tests run it before reading the outcome.
 * Rendering answers through a callback and is awaited by polling.
 */
#include "plugins/photo/editor/LFEditingView.h"

#include <gtest/gtest.h>

#include "plugins/photo/editor/ZVScaleSizeModel.h"
#include "plugins/photo/editor/kit/LFViewMake.h"
#include "tests/plugins/photo/editor/EditorFixture.h"

namespace {

// Counts the view's reports, so a test can tell one call from two and a late call from none.
struct EditingListener : LFEditingViewDelegate {
  int begins = 0;
  int ends = 0;
  int appeared = 0;
  int disappeared = 0;
  void lf_EditingViewWillBeginEditing(LFEditingView&) override { ++begins; }
  void lf_EditingViewDidEndEditing(LFEditingView&) override { ++ends; }
  void lf_EditingViewDidAppearClip(LFEditingView&) override { ++appeared; }
  void lf_EditingViewDidDisappearClip(LFEditingView&) override { ++disappeared; }
};

// Compares the four numbers separately, because fitted rectangles come out of divisions and may
// differ in the last bits.
void expectRectNear(CGRect a, CGRect b, double tolerance = 1e-6) {
  EXPECT_NEAR(a.origin.x, b.origin.x, tolerance);
  EXPECT_NEAR(a.origin.y, b.origin.y, tolerance);
  EXPECT_NEAR(a.size.width, b.size.width, tolerance);
  EXPECT_NEAR(a.size.height, b.size.height, tolerance);
}

class LFEditingViewTest : public EditorFixture {
 protected:
  // The listener is attached before the picture is set, so reports made while the picture is laid
  // out would be counted as well. The fixture holds the listener, which keeps it alive for the
  // whole test.
  Ref<LFEditingView> makeView(int pictureWidth, int pictureHeight) {
    auto view = lf_viewWithFrame<LFEditingView>({{0, 0}, {375, 667}});
    view->clippingDelegate = listener;
    view->setImage(editor_fixtures::quartersImage(pictureWidth, pictureHeight));
    return view;
  }
  // One second is well past the quarter second after which gestures settle.
  void settle() { loop().runFor(1); }
  std::shared_ptr<EditingListener> listener = std::make_shared<EditingListener>();
};

TEST_F(LFEditingViewTest, ClippingFitsThePictureIntoTheCropArea) {
  auto view = makeView(1000, 500);
  // The crop area keeps 20 points free at the left, top and right: 375 - 2 * 20 = 335. Below it
  // 667 - 20 - 583 = 64 points remain.
  EXPECT_EQ(view->refer_clippingRect(), (CGRect{{20, 20}, {335, 583}}));
  view->setClipping(true);
  // The 2:1 picture fills the width of 335, so its height is 167.5. Centred in the 583 high area
  // it starts at 20 + 207.75 = 227.75.
  const CGRect expected{{20, 20 + (583 - 167.5) / 2}, {335, 167.5}};
  expectRectNear(view->gridView()->gridRect(), expected);
  expectRectNear(view->clippingView()->frame(), expected);
  EXPECT_EQ(view->gridView()->alpha(), 1);
  EXPECT_EQ(listener->appeared, 1);
  EXPECT_FALSE(view->canReset());

  view->setClipping(false);
  EXPECT_EQ(view->gridView()->alpha(), 0);
  EXPECT_EQ(listener->disappeared, 1);
  // Outside the crop tool the picture fits the whole view instead: 375 wide, 187.5 high, with (667
  // - 187.5) / 2 = 239.75 above it.
  expectRectNear(view->clippingView()->frame(), {{0, 239.75}, {375, 187.5}});
}

TEST_F(LFEditingViewTest, ClippingWithoutAPictureDoesNothing) {
  auto view = lf_viewWithFrame<LFEditingView>({{0, 0}, {375, 667}});
  view->setClipping_animated(true, true);
  // The request is dropped, not postponed: the view stays out of crop mode and has nothing to
  // reset.
  EXPECT_FALSE(view->isClipping());
  EXPECT_FALSE(view->canReset());
}

TEST_F(LFEditingViewTest, SmallestSizeAndLargestRectangleRules) {
  auto view = makeView(1000, 500);
  const CGRect max = view->clippingMaxRect();
  EXPECT_EQ(max, (CGRect{{20, 20}, {335, 583}}));
  EXPECT_EQ(view->clippingMinSize(), (CGSize{80, 80}));
  // Not smaller than the largest rectangle: ignored.
  view->setClippingMinSize({400, 50});
  // Width 400 exceeds the largest width of 335 while height 50 would fit. One side too large
  // refuses the whole size, so neither value is taken.
  EXPECT_EQ(view->clippingMinSize(), (CGSize{80, 80}));
  view->setClippingMinSize({60, 70});
  EXPECT_EQ(view->clippingMinSize(), (CGSize{60, 70}));
  // Not larger than the smallest size: ignored; beyond the crop area: cut to it.
  view->setClippingMaxRect({{30, 30}, {50, 500}});
  // Width 50 is below the smallest width of 60 set above, although height 500 is well over 70;
  // again one side decides for the whole rectangle.
  EXPECT_EQ(view->clippingMaxRect(), max);
  view->setClippingMaxRect({{0, 100}, {200, 1000}});
  // The parts are limited separately: x rises from 0 to 20 and the height falls from 1000 to 583,
  // while y 100 and width 200 stay. An intersection with the crop area would have given 180x503.
  EXPECT_EQ(view->clippingMaxRect(), (CGRect{{20, 100}, {200, 583}}));
}

TEST_F(LFEditingViewTest, AFixedRatioRefusesChanges) {
  auto view = makeView(1000, 500);
  view->setAspectRatioIndex(2);
  EXPECT_EQ(view->aspectRatioIndex(), 2u);
  ASSERT_TRUE(view->aspectRatioDescs().has_value());
  EXPECT_EQ(view->aspectRatioDescs()->front(), "1x1");
  view->setFixedAspectRatio(true);
  view->setAspectRatioIndex(3);
  // Once the ratio is fixed, the index reads 0 and the descriptions are absent, whatever the grid
  // holds. The grid's own value is the one that tells the ratio in force, here still 2.
  EXPECT_EQ(view->aspectRatioIndex(), 0u);
  EXPECT_FALSE(view->aspectRatioDescs().has_value());
  EXPECT_EQ(view->gridView()->aspectRatio(), 2u);
}

TEST_F(LFEditingViewTest, EditDataHoldsOnlyWhatChanged) {
  auto view = makeView(1000, 500);
  view->setClipping(true);
  // Opening the crop tool alone is no edit, so there is nothing to store.
  EXPECT_TRUE(view->photoEditData().is_null());
  view->setAspectRatioIndex(1);
  settle();
  const auto data = view->photoEditData();
  ASSERT_TRUE(data.contains("LFClippingViewData"));
  EXPECT_EQ(data["LFClippingViewData"]["kLFEditingViewData_gridView_aspectRatio"], 1);

  auto other = makeView(1000, 500);
  // Restoring into a fresh view that has not opened the crop tool must bring the ratio back and
  // leave the reported crop equal to the clipping view's frame.
  other->setPhotoEditData(data);
  EXPECT_EQ(other->gridView()->aspectRatio(), 1u);
  expectRectNear(other->clippingRect(), other->clippingView()->frame());
}

TEST_F(LFEditingViewTest, ThePixelLabelCountsTheCropsPixels) {
  auto view = makeView(1200, 800);
  view->setClipping(true);
  // The uncropped picture counts in its own pixels, not in the points it takes on screen.
  EXPECT_EQ(view->imagePixel()->text(), "1200x800");
  EXPECT_EQ(view->imagePixel()->superview(), view);
}

TEST_F(LFEditingViewTest, InCropModeThePixelLabelKeepsTheRatio) {
  // The option is in place before the view and its picture are made.
  setCropOption(1200, 800);
  auto view = makeView(1000, 1000);
  auto model = objc_new<ZVScaleSizeModel>();
  model->zv_aspectWidth = 3;
  model->zv_aspectHeight = 2;
  view->setExtraAspectRatioList({model});
  view->setClipping(true);
  // The height stays at 1000 and the width follows from the ratio: 1000 * 3 / 2 = 1500. The label
  // can therefore name more pixels than the 1000x1000 picture has.
  EXPECT_EQ(view->imagePixel()->text(), "1500x1000");
  // Ratio terms near 2^31: the products need 64 bits.
  model->zv_aspectWidth = 2147483647;
  model->zv_aspectHeight = 1073741823;
  // The text is recomputed by an explicit call after the terms change. 1000 * 2147483647 is about
  // 2.1e12, and divided by 1073741823 it gives 2000 and a tiny fraction, which the label drops.
  view->updateImagePixelText();
  EXPECT_EQ(view->imagePixel()->text(), "2000x1000");
}

TEST_F(LFEditingViewTest, AScaledCropShowsNoPixelCount) {
  setCropOption(300, 300, true);
  auto view = makeView(1000, 500);
  EXPECT_EQ(view->imagePixel()->superview(), nullptr);
}

TEST_F(LFEditingViewTest, CancelReturnsToTheStateBeforeTheCropToolOpened) {
  auto view = makeView(1000, 500);
  auto clip = view->clippingView();
  // Frame and zoom are noted before the crop tool opens; they are what cancelling has to bring
  // back.
  const CGRect frame = clip->frame();
  const double zoom = clip->zoomScale();
  view->setClipping(true);
  // Zoom, scroll position and ratio are all changed, so a cancel that restores just one of them
  // fails below.
  clip->setZoomScale(zoom * 2);
  clip->setContentOffset({100, 50});
  view->setAspectRatioIndex(1);
  settle();
  // The results are read straight after this call without running the loop, so the state must be
  // back when it returns.
  view->cancelClipping(false);
  EXPECT_FALSE(view->isClipping());
  expectRectNear(clip->frame(), frame);
  EXPECT_DOUBLE_EQ(clip->zoomScale(), zoom);
  EXPECT_EQ(view->gridView()->aspectRatio(), 0u);
  // The grid has to follow the clipping view back, or the next opening would start from the
  // abandoned rectangle.
  EXPECT_EQ(view->gridView()->gridRect(), clip->frame());
  EXPECT_EQ(listener->disappeared, 1);
}

TEST_F(LFEditingViewTest, ALongPictureShowsAtFullWidthFromItsTop) {
  auto view = makeView(100, 2000);
  auto clip = view->clippingView();
  // Converted into the scrolling view's coordinates, the rectangle still includes the scroll
  // position. Subtracting the content offset gives the place on screen.
  const CGRect shown = clip->convertRect_toView(clip->bounds(), view);
  const CGPoint offset = view->contentOffset();
  EXPECT_NEAR(shown.size.width, 375, 1e-6);
  EXPECT_NEAR(shown.origin.x - offset.x, 0, 1e-6);
  EXPECT_NEAR(shown.origin.y - offset.y, 0, 1e-6);
  // At full width the picture is 375 * 20 = 7500 points high and has to be scrolled. Fitting it
  // whole would leave a strip about 33 points wide.
  EXPECT_GT(shown.size.height, 667);
}

TEST_F(LFEditingViewTest, GesturesSettleAQuarterSecondAfterTheLast) {
  auto view = makeView(1000, 500);
  view->setClipping(true);
  auto clip = view->clippingView();
  // The gesture callbacks are called directly, which leaves the timing entirely to the loop runs
  // below.
  view->lf_clippingViewWillBeginDragging(*clip);
  EXPECT_EQ(listener->begins, 1);
  EXPECT_FALSE(view->gridView()->showsMaskLayer());
  view->lf_clippingViewDidEndDecelerating(*clip);
  loop().runFor(0.2);
  EXPECT_EQ(listener->ends, 0);
  // A new gesture before the settle pushes it back.
  view->lf_clippingViewWillBeginDragging(*clip);
  view->lf_clippingViewDidEndDecelerating(*clip);
  loop().runFor(0.2);
  EXPECT_EQ(listener->ends, 0);
  // Now 0.3 seconds have passed since the second gesture ended, beyond the quarter second. The
  // first gesture's end gets no report of its own, hence two begins and one end.
  loop().runFor(0.1);
  EXPECT_EQ(listener->ends, 1);
  EXPECT_EQ(listener->begins, 2);
  EXPECT_TRUE(view->gridView()->showsMaskLayer());
}

TEST_F(LFEditingViewTest, RenderingAQuarterTurnSwapsTheSides) {
  auto view = makeView(400, 300);
  view->setClipping(true);
  view->rotate();
  // The turn has to finish before rendering, which reads the view's current state.
  settle();
  Ref<UIImage> rendered;
  view->createEditImage([&rendered](Ref<UIImage> image) { rendered = image; });
  // Polls in steps of 10 ms for at most 200 rounds, about two seconds, and stops as soon as the
  // callback has delivered the picture.
  for (int i = 0; i < 200 && rendered == nullptr; ++i) loop().runFor(0.01);
  ASSERT_NE(rendered, nullptr);
  EXPECT_EQ(rendered->pixelWidth(), 300);
  EXPECT_EQ(rendered->pixelHeight(), 400);
  // Turned a quarter counter-clockwise: the top-right (green) comes to the top-left.
  EXPECT_TRUE(
      fixtures::near(fixtures::pixelAt(rendered->pixels(), 10, 10), editor_fixtures::kGreen));
}

}  // namespace

namespace {

TEST_F(LFEditingViewTest, RenderingTakesTheZoomedAndMovedPartWithTheDrawing) {
  auto view = makeView(400, 300);
  view->setClipping(true);
  auto clip = view->clippingView();
  // Twice the crop's zoom, scrolled to the bottom-right quarter.
  clip->setZoomScale(clip->zoomScale() * 2);
  // Half the content size in both directions puts the visible window exactly on the bottom-right
  // quarter.
  clip->setContentOffset({clip->contentSize().width / 2, clip->contentSize().height / 2});
  Ref<UIImage> rendered;
  view->createEditImage([&rendered](Ref<UIImage> image) { rendered = image; });
  for (int i = 0; i < 200 && rendered == nullptr; ++i) loop().runFor(0.01);
  ASSERT_NE(rendered, nullptr);
  // Half of 400x300 is 200x150; one pixel of slack allows for rounding of the scaled rectangle.
  EXPECT_NEAR(rendered->pixelWidth(), 200, 1);
  EXPECT_NEAR(rendered->pixelHeight(), 150, 1);
  EXPECT_TRUE(
      fixtures::near(fixtures::pixelAt(rendered->pixels(), 100, 75), editor_fixtures::kYellow));

  // A white stroke across the picture is merged into what is rendered.
  auto draw = clip->zoomingView()->drawView();
  draw->setLineColor(UIColor::whiteColor());
  draw->setLineWidth(40);
  // The stroke carries its own width of 400, so around y 200 it reaches from 0 to 400 and covers
  // the sampled pixel.
  draw->setData(nlohmann::ordered_json::array(
      {{{"points", {{0, 200}, {400, 200}}}, {"color", {1, 1, 1, 1}}, {"width", 400}}}));
  // Cleared first, because the wait below ends at once while the earlier picture is still held.
  rendered = nullptr;
  view->createEditImage([&rendered](Ref<UIImage> image) { rendered = image; });
  for (int i = 0; i < 200 && rendered == nullptr; ++i) loop().runFor(0.01);
  ASSERT_NE(rendered, nullptr);
  EXPECT_TRUE(fixtures::near(fixtures::pixelAt(rendered->pixels(), 100, 75), {255, 255, 255}));
}

}  // namespace
