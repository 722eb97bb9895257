#pragma once

#include <string>
#include <vector>

#include "platform/maps/MAAnnotationMoveAnimation.h"
#include "platform/maps/MAPointAnnotation.h"

// A point annotation that moves along key coordinates on the run loop's clock. Each move
// starts where the annotation stands when its turn comes and runs at constant speed (map
// distance over duration); moves added meanwhile wait their turn. While moving,
// `rotateDegree` is the heading of travel (degrees clockwise from north). Main thread.
class MAAnimatedAnnotation : public MAPointAnnotation {
  OBJC_CLASS(MAAnimatedAnnotation, MAPointAnnotation);

  // Seconds between two positions of a moving annotation.
  static constexpr double kFrameSeconds = 1.0 / 30;

  // Null for an empty list or a duration that is not a non-negative number.
  Ref<MAAnnotationMoveAnimation>
  addMoveAnimationWithKeyCoordinates_count_withDuration_withName_completeCallback_stepCallback(
      const std::vector<CLLocationCoordinate2D>& coordinates, unsigned long count, double duration,
      const std::string& name, MAAnnotationMoveAnimation::Completion completion,
      MAAnnotationMoveAnimation::Step step);
  // The moves not yet ended, the running one first.
  std::vector<Ref<MAAnnotationMoveAnimation>> allMoveAnimations() const;
  double movingDirection() const { return movingDirection_; }
  virtual double rotateDegree() const { return movingDirection_; }

 private:
  Ref<MAAnimatedAnnotation> me();
  void startNext();
  void tick(const Ref<MAAnnotationMoveAnimation>& animation);
  void placeAt(const Ref<MAAnnotationMoveAnimation>& animation, double fraction);

  std::vector<Ref<MAAnnotationMoveAnimation>> moves_;
  // Where the running move started, its whole path, and when.
  std::vector<MAMapPoint> path_;
  double startedAt_ = 0;
  double movingDirection_ = 0;
};
