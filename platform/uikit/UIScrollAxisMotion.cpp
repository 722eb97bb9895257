#include "platform/uikit/UIScrollAxisMotion.h"

#include <algorithm>
#include <cmath>

namespace {
// Below this speed (points per second) a deceleration ends.
constexpr double kStopVelocity = 2;
// The spring back from an edge: critically damped, angular frequency per second.
constexpr double kSpringOmega = 10;
// A spring ends once it is this close to its edge and this slow.
constexpr double kSpringRest = 0.5;
}  // namespace

UIScrollAxisMotion UIScrollAxisMotion::still(double position) {
  UIScrollAxisMotion motion;
  motion.position_ = position;
  return motion;
}

UIScrollAxisMotion UIScrollAxisMotion::decelerating(double position, double velocity, double rate,
                                                    double low, double high, bool bounces,
                                                    double now) {
  UIScrollAxisMotion motion = still(position);
  motion.low_ = low;
  motion.high_ = std::max(low, high);
  motion.bounces_ = bounces;
  if (position < motion.low_ || position > motion.high_) {
    const double edge = position < motion.low_ ? motion.low_ : motion.high_;
    if (!bounces) {
      motion.stopAt(edge);
      return motion;
    }
    motion.springFrom(edge, position - edge, velocity, now);
    return motion;
  }
  // A rate outside (0, 1) would never slow down: stop at once.
  if (std::abs(velocity) < kStopVelocity || !(rate > 0 && rate < 1)) return motion;
  motion.phase_ = Phase::decelerating;
  motion.start_ = now;
  motion.origin_ = position;
  motion.velocity_ = velocity;
  motion.rate_ = rate;
  return motion;
}

UIScrollAxisMotion UIScrollAxisMotion::easing(double from, double to, double duration, double now) {
  UIScrollAxisMotion motion = still(from);
  if (!(duration > 0) || from == to) {
    motion.stopAt(to);
    return motion;
  }
  motion.phase_ = Phase::easing;
  motion.start_ = now;
  motion.origin_ = from;
  motion.target_ = to;
  motion.duration_ = duration;
  return motion;
}

double UIScrollAxisMotion::positionAt(double now) {
  switch (phase_) {
    case Phase::decelerating:
      return decelerate(now);
    case Phase::spring:
      return spring(now);
    case Phase::easing:
      return ease(now);
    case Phase::still:
      break;
  }
  return position_;
}

// v(t) = v0 * rate^(1000 t); x(t) = x0 + v0 * (rate^(1000 t) - 1) / (1000 ln rate).
double UIScrollAxisMotion::decelerate(double now) {
  const double k = 1000 * std::log(rate_);
  const double elapsed = std::max(0.0, now - start_);
  const double velocity = velocity_ * std::exp(k * elapsed);
  const double position = origin_ + velocity_ * (std::exp(k * elapsed) - 1) / k;
  if (position < low_ || position > high_) {
    const double edge = position < low_ ? low_ : high_;
    if (!bounces_) {
      stopAt(edge);
      return position_;
    }
    // The instant the edge was crossed: exp(k t) = 1 + (edge - x0) k / v0.
    const double crossing = std::log(1 + (edge - origin_) * k / velocity_) / k;
    springFrom(edge, 0, velocity_ * std::exp(k * crossing), start_ + crossing);
    return spring(now);
  }
  if (std::abs(velocity) < kStopVelocity) stopAt(position);
  position_ = position;
  return position_;
}

// e(t) = (e0 + (v0 + w e0) t) exp(-w t), the distance past the edge.
double UIScrollAxisMotion::spring(double now) {
  const double t = std::max(0.0, now - start_);
  const double decay = std::exp(-kSpringOmega * t);
  const double linear = velocity_ + kSpringOmega * excess_;
  const double excess = (excess_ + linear * t) * decay;
  const double speed = (linear - kSpringOmega * (excess_ + linear * t)) * decay;
  if (std::abs(excess) < kSpringRest && std::abs(speed) < kSpringRest * kSpringOmega) {
    stopAt(origin_);
    return position_;
  }
  position_ = origin_ + excess;
  return position_;
}

double UIScrollAxisMotion::ease(double now) {
  const double progress = std::clamp((now - start_) / duration_, 0.0, 1.0);
  if (progress >= 1) {
    stopAt(target_);
    return position_;
  }
  const double remaining = 1 - progress;
  position_ = origin_ + (target_ - origin_) * (1 - remaining * remaining * remaining);
  return position_;
}

void UIScrollAxisMotion::springFrom(double edge, double excess, double velocity, double start) {
  phase_ = Phase::spring;
  origin_ = edge;
  excess_ = excess;
  velocity_ = velocity;
  start_ = start;
  position_ = edge + excess;
}

void UIScrollAxisMotion::stopAt(double position) {
  phase_ = Phase::still;
  position_ = position;
}
