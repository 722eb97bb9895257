#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/maps/MAGeometry.h"
#include "platform/objc/NSObject.h"

// One move of an animated annotation: through its key coordinates, at constant speed over
// its duration on the run loop's clock. It ends finished (all the way) or cancelled; either
// way the completion is told once, with the finished flag.
class MAAnnotationMoveAnimation : public NSObject {
  OBJC_CLASS(MAAnnotationMoveAnimation, NSObject);
  using Completion = std::function<void(bool finished)>;
  using Step = std::function<void(const Ref<MAAnnotationMoveAnimation>& animation)>;

  const std::string& name() const { return name_; }
  const std::vector<CLLocationCoordinate2D>& coordinates() const { return coordinates_; }
  unsigned long count() const { return coordinates_.size(); }
  double duration() const { return duration_; }
  // Seconds of the move run so far.
  double passedTime() const { return passedTime_; }
  bool isCancelled() const { return cancelled_; }
  bool isFinished() const { return finished_; }
  // Stops the move where the annotation stands; the completion hears NO. Once only.
  void cancel();

  // For the animated annotation.
  void setUp(std::vector<CLLocationCoordinate2D> coordinates, double duration, std::string name,
             Completion completion, Step step);
  void setPassedTime(double seconds) { passedTime_ = seconds; }
  void tellStep();
  void finish();

 private:
  void end(bool finished);

  std::string name_;
  std::vector<CLLocationCoordinate2D> coordinates_;
  double duration_ = 0;
  double passedTime_ = 0;
  bool cancelled_ = false;
  bool finished_ = false;
  Completion completion_;
  Step step_;
};
