#pragma once

#include <string>
#include <vector>

#include "platform/uikit/CAAnimation.h"
#include "platform/uikit/CAValue.h"

class NSTimer;

// The drawn properties of one view. A layer keeps its model values (what code set) and
// answers, through presentationLayer, the values an observer sees at this instant of the run
// loop clock with the running animations applied. Main thread only.
//
// Animatable keys: "bounds", "position", "transform", "opacity", "backgroundColor",
// "cornerRadius", "borderWidth", "borderColor", "shadowColor", "shadowOpacity", "shadowOffset",
// "shadowRadius".
class CALayer : public NSObject {
  OBJC_CLASS(CALayer, NSObject);

  struct State {
    CGRect bounds{};
    CGPoint position{};
    CGAffineTransform transform{};
    double opacity = 1;
    bool hidden = false;
    bool masksToBounds = false;
    Ref<UIColor> backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    Ref<UIColor> borderColor;
    Ref<UIColor> shadowColor;
    double shadowOpacity = 0;
    CGSize shadowOffset{0, -3};
    double shadowRadius = 3;
  };

  ~CALayer() override;

  CGRect bounds() const { return state_.bounds; }
  void setBounds(CGRect bounds) { state_.bounds = bounds; }
  CGPoint position() const { return state_.position; }
  void setPosition(CGPoint position) { state_.position = position; }
  CGAffineTransform affineTransform() const { return state_.transform; }
  void setAffineTransform(CGAffineTransform transform) { state_.transform = transform; }
  // Clamped to 0...1 (NaN counts as 0).
  double opacity() const { return state_.opacity; }
  void setOpacity(double opacity);
  bool isHidden() const { return state_.hidden; }
  void setHidden(bool hidden) { state_.hidden = hidden; }
  bool masksToBounds() const { return state_.masksToBounds; }
  void setMasksToBounds(bool masks) { state_.masksToBounds = masks; }
  Ref<UIColor> backgroundColor() const { return state_.backgroundColor; }
  void setBackgroundColor(Ref<UIColor> color) { state_.backgroundColor = std::move(color); }
  // Negative or not finite counts as 0.
  double cornerRadius() const { return state_.cornerRadius; }
  void setCornerRadius(double radius);
  double borderWidth() const { return state_.borderWidth; }
  void setBorderWidth(double width);
  // Black when unset, as on the device.
  Ref<UIColor> borderColor() const;
  void setBorderColor(Ref<UIColor> color) { state_.borderColor = std::move(color); }
  // Black when unset, as on the device.
  Ref<UIColor> shadowColor() const;
  void setShadowColor(Ref<UIColor> color) { state_.shadowColor = std::move(color); }
  double shadowOpacity() const { return state_.shadowOpacity; }
  void setShadowOpacity(double opacity);
  CGSize shadowOffset() const { return state_.shadowOffset; }
  void setShadowOffset(CGSize offset) { state_.shadowOffset = offset; }
  double shadowRadius() const { return state_.shadowRadius; }
  void setShadowRadius(double radius);
  // The frame in the superlayer's space: the bounds turned by the transform about the
  // position.
  CGRect frame() const;

  // The animatable values by key; an unknown key answers std::monostate, and setting an
  // unknown key or a value of the wrong kind changes nothing and answers false.
  CAValue valueForKey(const std::string& key) const;
  bool setValueForKey(const std::string& key, const CAValue& value);

  // Runs a copy of the animation under `key`, replacing (and stopping, unfinished) the one
  // there. An animation of an unknown key path is ignored.
  void addAnimation_forKey(const Ref<CAAnimation>& animation, const std::string& key);
  Ref<CAAnimation> animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  // The animation stops unfinished; its delegate and completion are told on a later turn.
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();

  // A detached copy with the animations applied at the clock's present instant.
  Ref<CALayer> presentationLayer() const;
  const State& state() const { return state_; }

 private:
  struct Running {
    std::string key;
    Ref<CAAnimation> animation;
    double begin = 0;
    Ref<NSTimer> timer;
  };

  void applyAnimation(const Running& running, double now);
  void finish(const Ref<CAAnimation>& animation);
  static void stopLater(const Ref<CAAnimation>& animation);

  State state_;
  std::vector<Running> animations_;
};
