/*
 * Tests an annotation that moves along coordinates over time, and the order of overlays on a map
 * view. Moves queue on the annotation and run one after another as the main run loop advances, and
 * each reports through a callback whether it finished. The tests advance the clock in steps and
 * check position, heading and the order of those reports.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/NSRunLoop.h"
#include "platform/maps/MAAnimatedAnnotation.h"
#include "platform/maps/MAMapView.h"
#include "platform/maps/MAPolyline.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {

class MAAnimatedAnnotationTest : public UIKitFixture {
 protected:
  Ref<MAAnnotationMoveAnimation> move(std::vector<CLLocationCoordinate2D> keys, double seconds) {
    return annotation_
        ->addMoveAnimationWithKeyCoordinates_count_withDuration_withName_completeCallback_stepCallback(
            keys, keys.size(), seconds, "m", [this](bool finished) { ends_.push_back(finished); },
            nullptr);
  }
  Ref<MAAnimatedAnnotation> annotation_ = objc_new<MAAnimatedAnnotation>();
  // Results in the order in which moves end, which need not be the order in which they were added.
  std::vector<bool> ends_;
};

TEST_F(MAAnimatedAnnotationTest, MovesWaitTheirTurnAndEndFinishedOrCancelled) {
  // Coordinates are latitude, then longitude. The annotation goes from 0,0 east to 0,1 and then
  // north to 1,1, one second each, so halfway through the first move the longitude is 0.5.
  auto first = move({{0, 1}}, 1);
  auto second = move({{1, 1}}, 1);
  auto third = move({{2, 2}}, 1);
  EXPECT_EQ(annotation_->allMoveAnimations().size(), 3u);
  NSRunLoop::main().runFor(0.5);
  EXPECT_NEAR(annotation_->coordinate().longitude, 0.5, 0.02) << "constant speed";
  EXPECT_NEAR(annotation_->rotateDegree(), 90, 1e-6) << "heading east";
  third->cancel();
  EXPECT_EQ(ends_, std::vector<bool>{false}) << "a cancelled move hears NO at once";
  // The clock is now at 1.1 s, just past the end of the first move. The next run takes it to 2.2
  // s, past the end of the second.
  NSRunLoop::main().runFor(0.6);
  EXPECT_TRUE(first->isFinished());
  EXPECT_EQ(ends_, (std::vector<bool>{false, true}));
  NSRunLoop::main().runFor(1.1);
  EXPECT_TRUE(second->isFinished());
  EXPECT_NEAR(annotation_->rotateDegree(), 0, 1e-6) << "heading north";
  EXPECT_EQ(annotation_->coordinate().latitude, 1);
  // Two more seconds would be ample for the cancelled one-second move, had it stayed in the queue.
  NSRunLoop::main().runFor(2);
  EXPECT_EQ(annotation_->coordinate().latitude, 1) << "the cancelled move never ran";
  EXPECT_TRUE(annotation_->allMoveAnimations().empty());
  // A move without coordinates or with a negative duration is turned down with null.
  EXPECT_EQ(move({}, 1), nullptr);
  EXPECT_EQ(move({{3, 3}}, -1), nullptr);
}

TEST_F(MAAnimatedAnnotationTest, OverlayInsertIndexesAreHeldToTheList) {
  auto map = objc_new<MAMapView>();
  auto a = MAPolyline::polylineWithCoordinates({{0, 0}, {1, 1}});
  auto b = MAPolyline::polylineWithCoordinates({{0, 0}, {2, 2}});
  auto c = MAPolyline::polylineWithCoordinates({{0, 0}, {3, 3}});
  map->addOverlay(a);
  // An index past the end appends, giving a, b. Index 0 then puts c in front.
  map->insertOverlay_atIndex(b, 99);
  map->insertOverlay_atIndex(c, 0);
  EXPECT_EQ(map->overlays(), (std::vector<Ref<MAOverlay>>{c, a, b}));
}

}  // namespace
