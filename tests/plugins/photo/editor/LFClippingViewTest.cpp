/*
 * Checks the view that holds the cropped picture: how its frame, zoom, scroll offset and turn
 * change together, and how they are reset, cancelled, saved and restored. Each test places a
 * picture, asks for a change and, where the change is animated, lets the loop settle before
 * reading the result. A turn or a drag in progress blocks further requests, so the order of calls
 * matters. With a crop option set, turning is handed to the delegate instead of being done by the
 * view.
 */
#include "plugins/photo/editor/LFClippingView.h"

#include <gtest/gtest.h>

#include "plugins/photo/editor/kit/LFGeometry.h"
#include "plugins/photo/editor/kit/LFViewMake.h"
#include "tests/plugins/photo/editor/EditorFixture.h"

namespace {

// The crop area of a 375 × 667 editing view: 20 points around, the toolbar's 44 below.
constexpr CGRect kEditRect{{20, 20}, {335, 583}};

// `answers` is what the view hears back when it hands over a turn: true means the delegate took
// it. `ends` counts the finished zooms.
struct TurnListener : LFClippingViewDelegate {
  bool answers = true;
  std::vector<long> angles;
  int ends = 0;
  bool zv_rotate_angle(LFClippingView&, long angle) override {
    angles.push_back(angle);
    return answers;
  }
  void lf_clippingViewDidEndZooming(LFClippingView&) override { ++ends; }
};

class LFClippingViewTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    parent = lf_viewWithFrame<UIView>({{0, 0}, {375, 667}});
    clip = lf_viewWithFrame<LFClippingView>({{0, 0}, {375, 667}});
    parent->addSubview(clip);
    clip->clippingDelegate = listener;
  }
  // A 400 × 300 picture shown whole, then cropped to its fit inside the crop area, as the
  // editing view does on entering clipping.
  void showPicture() {
    // The crop rectangle comes last because it is fitted into the edit area set before it. The
    // width limits the fit: 335 / 400 = 0.8375, so the picture becomes 335 × 251.25.
    clip->setTurnedFrame({{0, 0}, {400, 300}});
    clip->setImage(editor_fixtures::quartersImage(400, 300));
    clip->setEditRect(kEditRect);
    clip->setOffsetSuperCenter({0, 44});
    clip->setCropRect(lf::fitRect({400, 300}, kEditRect));
  }
  // Half a second outlasts the view's turn, reset and fit animations.
  void settle() { loop().runFor(0.5); }

  std::shared_ptr<TurnListener> listener = std::make_shared<TurnListener>();
  Ref<UIView> parent;
  Ref<LFClippingView> clip;
};

// Turns and fits leave rounding errors, so rectangles are compared within a millionth of a point
// instead of exactly.
void expectRectNear(CGRect a, CGRect b) {
  EXPECT_NEAR(a.origin.x, b.origin.x, 1e-6);
  EXPECT_NEAR(a.origin.y, b.origin.y, 1e-6);
  EXPECT_NEAR(a.size.width, b.size.width, 1e-6);
  EXPECT_NEAR(a.size.height, b.size.height, 1e-6);
}

TEST_F(LFClippingViewTest, AQuarterTurnFitsTheTurnedShapeIntoTheCropArea) {
  clip->setTurnedFrame({{0, 0}, {400, 300}});
  clip->setImage(editor_fixtures::quartersImage(400, 300));
  clip->setEditRect(kEditRect);
  const double zoom = clip->zoomScale();
  // Turned, the 400 × 300 picture is 300 × 400. Width limits the fit into 335 × 583, so everything
  // grows by 335 / 300: the height becomes 400 × 335 / 300 = 446.67, within the 583 available, and
  // the zoom rises by the same factor.
  clip->transformRotate(-90);
  EXPECT_NEAR(clip->frame().size.width, 335, 1e-9);
  EXPECT_NEAR(clip->frame().size.height, 446.6666667, 1e-6);
  EXPECT_NEAR(clip->zoomScale(), zoom * 335 / 300, 1e-9);
}

TEST_F(LFClippingViewTest, FourQuarterTurnsComeBackToTheStart) {
  showPicture();
  const CGRect start = clip->frame();
  std::vector<long> angles;
  for (int i = 0; i < 4; ++i) {
    clip->rotateClockwise(true);
    EXPECT_TRUE(clip->isRotating());
    clip->rotateClockwise(true);  // dropped: one turn at a time
    // The angle is read before the animation has run, so it changes as soon as a turn is accepted.
    // Had the second call counted, the first entry would be -180. The fourth turn gives 0, not
    // -360.
    angles.push_back(clip->angle());
    settle();
    EXPECT_FALSE(clip->isRotating());
  }
  EXPECT_EQ(angles, (std::vector<long>{-90, -180, -270, 0}));
  expectRectNear(clip->frame(), start);
  EXPECT_EQ(listener->ends, 4);
}

TEST_F(LFClippingViewTest, CanResetOnlyOnceSomethingChanged) {
  showPicture();
  EXPECT_FALSE(clip->canReset());
  clip->setZoomScale(clip->zoomScale() * 1.5);
  EXPECT_TRUE(clip->canReset());
  // Reset is animated, so `canReset` is asked again only after settling. Zoom and turn are tried
  // separately because either one alone must make a reset possible.
  clip->reset();
  settle();
  EXPECT_FALSE(clip->canReset());
  clip->rotateClockwise(true);
  settle();
  EXPECT_TRUE(clip->canReset());
  clip->reset();
  settle();
  EXPECT_EQ(clip->angle(), 0);
  EXPECT_TRUE(CGAffineTransformIsIdentity(clip->transform()));
  EXPECT_FALSE(clip->canReset());
}

TEST_F(LFClippingViewTest, VerifyRectComparesAtFiveDecimals) {
  // This is the rectangle the cases are compared with. To five decimals 10.000001 and 10.000003
  // are both 10.00000 and so the same, while 10.00002 differs in the last place kept.
  clip->setTurnedFrame({{10.000001, 20}, {100, 50}});
  struct Case {
    CGRect rect;
    bool same;
  };
  const Case cases[] = {
      {{{10.000001, 20}, {100, 50}}, true}, {{{10.000003, 20}, {100, 50}}, true},
      {{{10.00002, 20}, {100, 50}}, false}, {{{10, 20}, {100.000004, 50}}, true},
      {{{10, 20}, {100, 50.1}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(clip->verifyRect(c.rect), c.same) << c.rect.origin.x;
}

TEST_F(LFClippingViewTest, RectanglesAreCappedToThePictureAndSmallOverrunsIgnored) {
  showPicture();
  const CGRect picture = clip->frame();
  expectRectNear(clip->cappedCropRectInImageRectWithCropRect({{0, 0}, {1000, 1000}}), picture);
  const CGRect inside{{picture.origin.x + 10, picture.origin.y + 10}, {50, 40}};
  expectRectNear(clip->cappedCropRectInImageRectWithCropRect(inside), inside);

  // Up to half a point beyond the right or bottom edge still counts as inside.
  CGRect edge = picture;
  edge.size.width += 0.4;
  edge.size.height += 0.4;
  clip->zoomInToRect(edge);
  expectRectNear(clip->frame(), picture);
  CGRect beyond = picture;
  // Ten points past the left edge is no small overrun, so the frame follows the rectangle and its
  // left edge moves out by 10.
  beyond.origin.x -= 10;
  clip->zoomInToRect(beyond);
  EXPECT_NEAR(clip->frame().origin.x, picture.origin.x - 10, 1e-9);
}

TEST_F(LFClippingViewTest, CancelReturnsToTheLastCropRectangle) {
  clip->cancel();  // nothing saved yet
  EXPECT_EQ(clip->frame(), (CGRect{{0, 0}, {375, 667}}));
  showPicture();
  // What `cancel` goes back to is saved as the crop rectangle is set.
  const CGRect frame = clip->frame();
  // Frame, zoom and offset are read before the next `setCropRect`, and these are the values that
  // must come back. Cancel therefore restores the state from just before the latest crop
  // rectangle, not the 300 × 225 one, and undoes the zoom, scroll and turn made since.
  const double zoom = clip->zoomScale();
  const CGPoint offset = clip->contentOffset();
  clip->setCropRect({{20, 200}, {300, 225}});
  clip->setZoomScale(zoom * 2);
  clip->setContentOffset({40, 30});
  clip->transformRotate(-90);
  clip->cancel();
  expectRectNear(clip->frame(), frame);
  EXPECT_DOUBLE_EQ(clip->zoomScale(), zoom);
  EXPECT_EQ(clip->contentOffset(), offset);
  EXPECT_TRUE(CGAffineTransformIsIdentity(clip->transform()));
}

TEST_F(LFClippingViewTest, RequestsWhileDraggingAreDropped) {
  showPicture();
  clip->setUseGesture(true);
  // The drag is left open until the end of the test, so all three requests arrive during it. A
  // dropped fit does not call its completion, so a caller cannot count on hearing back.
  clip->beginDragging();
  ASSERT_TRUE(clip->isDragging());
  const CGRect frame = clip->frame();
  bool completed = false;
  clip->zoomOutToRect_completion({{50, 200}, {100, 100}}, [&completed] { completed = true; });
  clip->rotateClockwise(true);
  clip->zoomInToRect({{0, 0}, {375, 667}});
  settle();
  EXPECT_FALSE(completed);
  EXPECT_EQ(clip->angle(), 0);
  expectRectNear(clip->frame(), frame);
  clip->endDraggingWithVelocity({0, 0});
}

TEST_F(LFClippingViewTest, AFitMagnifiesTheChosenPartAndCallsItsCompletion) {
  showPicture();
  const double zoom = clip->zoomScale();
  const CGRect frame = clip->frame();
  // The top-left part is half the frame each way, 167.5 points wide. Filling 335 again takes a
  // factor of 2, so the zoom doubles while the frame keeps its width. The offset stays at 0
  // because the part starts at the picture's left edge.
  const CGRect part{{frame.origin.x, frame.origin.y},
                    {frame.size.width / 2, frame.size.height / 2}};
  bool completed = false;
  clip->zoomOutToRect_completion(part, [&completed] { completed = true; });
  settle();
  EXPECT_TRUE(completed);
  EXPECT_NEAR(clip->zoomScale(), zoom * 2, 1e-9);
  EXPECT_NEAR(clip->frame().size.width, frame.size.width, 1e-9);
  EXPECT_NEAR(clip->contentOffset().x, 0, 1e-9);
}

TEST_F(LFClippingViewTest, EditDataRoundTripsThroughSinglePrecision) {
  showPicture();
  // An untouched picture has nothing to save, so the data is null until the zoom or the turn
  // changes.
  EXPECT_TRUE(clip->photoEditData().is_null());
  clip->setZoomScale(clip->zoomScale() * 1.3);
  clip->rotateClockwise(true);
  settle();
  const auto data = clip->photoEditData();
  ASSERT_TRUE(data.contains("LFClippingViewData"));
  EXPECT_EQ(data["LFClippingViewData"].size(), 10u);

  auto other = lf_viewWithFrame<LFClippingView>({{0, 0}, {375, 667}});
  auto otherParent = lf_viewWithFrame<UIView>({{0, 0}, {375, 667}});
  otherParent->addSubview(other);
  other->setImage(editor_fixtures::quartersImage(400, 300));
  other->setPhotoEditData(data);
  EXPECT_EQ(other->angle(), -90);
  // The data holds single-precision numbers, so the restored zoom equals the original only after
  // the same narrowing. Comparing with the unrounded value could fail in the last digits.
  EXPECT_EQ(other->zoomScale(), static_cast<double>(static_cast<float>(clip->zoomScale())));
  EXPECT_EQ(other->first_minimumZoomScale(),
            static_cast<double>(static_cast<float>(clip->first_minimumZoomScale())));
  expectRectNear(other->frame(), clip->saveRect());
  other->setPhotoEditData(nlohmann::ordered_json::array({1, 2}));  // not a dictionary: ignored
  EXPECT_EQ(other->angle(), -90);
  auto odd = data;
  // 1e300 fits neither a float nor a `long`. Such an angle is read as 0, where data that is no
  // dictionary leaves the earlier -90 in place.
  odd["LFClippingViewData"]["LFClippingViewData_angle"] = 1e300;
  other->setPhotoEditData(odd);
  EXPECT_EQ(other->angle(), 0);
}

TEST_F(LFClippingViewTest, InCropModeTheDelegateTurnsThePicture) {
  setCropOption(300, 300);
  showPicture();
  clip->rotateClockwise(true);
  // The delegate is given the angle the turn would reach, while the view's own transform stays
  // untouched. Its answer of true ends the turn at once, with no settling needed.
  EXPECT_EQ(listener->angles, (std::vector<long>{-90}));
  EXPECT_FALSE(clip->isRotating());
  EXPECT_TRUE(CGAffineTransformIsIdentity(clip->transform()));

  // A delegate that does not take the turn leaves the view turning: no further turns.
  listener->answers = false;
  clip->rotateClockwise(true);
  clip->rotateClockwise(true);
  // Of the three turns requested in this test only two reached the delegate: the last was dropped
  // because the refused one still counts as under way.
  EXPECT_EQ(listener->angles.size(), 2u);
  EXPECT_TRUE(clip->isRotating());
}

}  // namespace
