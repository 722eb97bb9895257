/*
 * Moves an annotation along queued paths by rescheduling itself on the main queue. Adding a move
 * to an empty queue starts it at once: startNext builds the path from the current position, and
 * tick places the annotation for the time elapsed and books the next frame until the move is done
 * or cancelled. The front of moves_ is the running move; tick removes it and then starts the next.
 * path_ and startedAt_ belong to that one move.
 */
#include "platform/maps/MAAnimatedAnnotation.h"

#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"

namespace {

double distance(MAMapPoint a, MAMapPoint b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Degrees clockwise from north; map y grows southwards.
double heading(MAMapPoint from, MAMapPoint to) {
  // Taking x first makes north zero: travel due east gives 90, and due west gives -90, which the
  // next line turns into 270.
  double degrees = std::atan2(to.x - from.x, from.y - to.y) * 180 / M_PI;
  return degrees < 0 ? degrees + 360 : degrees;
}

}  // namespace

OBJC_IMPLEMENT(MAAnimatedAnnotation) {}

Ref<MAAnimatedAnnotation> MAAnimatedAnnotation::me() {
  return std::static_pointer_cast<MAAnimatedAnnotation>(shared_from_this());
}

Ref<MAAnnotationMoveAnimation> MAAnimatedAnnotation::
    addMoveAnimationWithKeyCoordinates_count_withDuration_withName_completeCallback_stepCallback(
        const std::vector<CLLocationCoordinate2D>& coordinates, unsigned long count,
        double duration, const std::string& name, MAAnnotationMoveAnimation::Completion completion,
        MAAnnotationMoveAnimation::Step step) {
  // A count above the list's size is cut to it, so the iterator range below stays inside the
  // vector.
  count = std::min<unsigned long>(count, coordinates.size());
  if (count == 0 || !(duration >= 0) || !std::isfinite(duration)) return nullptr;
  auto animation = objc_new<MAAnnotationMoveAnimation>();
  animation->setUp({coordinates.begin(), coordinates.begin() + long(count)}, duration, name,
                   std::move(completion), std::move(step));
  moves_.push_back(animation);
  // One entry means nothing was running. A zero duration then runs the move to its end, completion
  // included, before this method returns.
  if (moves_.size() == 1) startNext();
  return animation;
}

std::vector<Ref<MAAnnotationMoveAnimation>> MAAnimatedAnnotation::allMoveAnimations() const {
  std::vector<Ref<MAAnnotationMoveAnimation>> live;
  for (const auto& move : moves_) {
    if (!move->isCancelled() && !move->isFinished()) live.push_back(move);
  }
  return live;
}

void MAAnimatedAnnotation::startNext() {
  while (!moves_.empty() && moves_.front()->isCancelled()) moves_.erase(moves_.begin());
  if (moves_.empty()) return;
  const Ref<MAAnnotationMoveAnimation> animation = moves_.front();
  // path_ has one point more than the move has keys: path_[i] is key i - 1.
  path_ = {MAMapPointForCoordinate(coordinate())};
  for (const auto& key : animation->coordinates()) path_.push_back(MAMapPointForCoordinate(key));
  startedAt_ = RunLoopClock::now();
  tick(animation);
}

void MAAnimatedAnnotation::tick(const Ref<MAAnnotationMoveAnimation>& animation) {
  if (!animation->isCancelled()) {
    const double passed = RunLoopClock::now() - startedAt_;
    // A zero duration counts as complete at once, which avoids dividing by zero.
    const double fraction = animation->duration() > 0 ? passed / animation->duration() : 1;
    animation->setPassedTime(std::min(passed, animation->duration()));
    placeAt(animation, std::min(fraction, 1.0));
    if (fraction < 1) {
      animation->tellStep();
      // A pending frame holds the annotation weakly, so it does not keep a released one alive.
      WeakRef<MAAnimatedAnnotation> weak = me();
      dispatch_after(kFrameSeconds, dispatch_get_main_queue(), [weak, animation] {
        if (auto annotation = weak.lock()) annotation->tick(animation);
      });
      return;
    }
    animation->tellStep();
    animation->finish();
  }
  // Removed after the completion has run, so a move added from within it queues up behind and is
  // started below.
  if (!moves_.empty() && moves_.front() == animation) moves_.erase(moves_.begin());
  startNext();
}

void MAAnimatedAnnotation::placeAt(const Ref<MAAnnotationMoveAnimation>& animation,
                                   double fraction) {
  double total = 0;
  for (std::size_t i = 1; i < path_.size(); ++i) total += distance(path_[i - 1], path_[i]);
  // With segments of 30 and 10 and a fraction of 0.9, left is 36; the first segment uses 30 and
  // the remaining 6 gives t = 0.6 on the second.
  double left = total * fraction;
  for (std::size_t i = 1; i < path_.size(); ++i) {
    const double length = distance(path_[i - 1], path_[i]);
    // A segment without length has no heading, so the previous one is kept.
    if (length > 0) movingDirection_ = heading(path_[i - 1], path_[i]);
    // The last segment takes whatever is left, so rounding cannot leave the annotation unplaced.
    if (left <= length || i + 1 == path_.size()) {
      const double t = length > 0 ? std::min(left / length, 1.0) : 1;
      const MAMapPoint at{path_[i - 1].x + (path_[i].x - path_[i - 1].x) * t,
                          path_[i - 1].y + (path_[i].y - path_[i - 1].y) * t};
      // The key coordinate itself at a segment's end: no round trip through the projection.
      setCoordinate(t == 1 ? animation->coordinates()[i - 1] : MACoordinateForMapPoint(at));
      return;
    }
    left -= length;
  }
}
