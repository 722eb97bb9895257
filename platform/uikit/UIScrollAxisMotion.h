#pragma once

// One axis of a scroll view's motion once the finger has lifted, as a function of the run loop
// clock (seconds): free deceleration, a spring back to an edge of the content, or an eased move
// to a target (paging, animated scrolls). Being closed-form, the path does not depend on how
// often it is sampled.
class UIScrollAxisMotion {
 public:
  // Standing at `position`: finished from the start.
  static UIScrollAxisMotion still(double position);
  // Slowing from `velocity` (points per second) by `rate` per millisecond, between `low` and
  // `high`: past an edge it springs back (or stops there when it may not bounce). A start
  // outside the edges springs back at once.
  static UIScrollAxisMotion decelerating(double position, double velocity, double rate, double low,
                                         double high, bool bounces, double now);
  // An ease-out move from `from` to `to` over `duration` seconds.
  static UIScrollAxisMotion easing(double from, double to, double duration, double now);

  // The position at `now`, which must not go back in time; a deceleration that reaches an edge
  // becomes a spring from then on.
  double positionAt(double now);
  bool isFinished() const { return phase_ == Phase::still; }

 private:
  enum class Phase { still, decelerating, spring, easing };

  double decelerate(double now);
  double spring(double now);
  double ease(double now);
  void springFrom(double edge, double excess, double velocity, double start);
  void stopAt(double position);

  Phase phase_ = Phase::still;
  double start_ = 0;     // clock time the phase began
  double origin_ = 0;    // position when it began (the edge, for a spring)
  double velocity_ = 0;  // points per second when it began
  double rate_ = 0;
  double low_ = 0;
  double high_ = 0;
  bool bounces_ = true;
  double excess_ = 0;  // a spring's distance past its edge when it began
  double target_ = 0;
  double duration_ = 0;
  double position_ = 0;
};
