#pragma once

#include <string>

#include "platform/uikit/CAAnimation.h"

// Animates one layer property from `fromValue` (the model value when unset) to
// `toValue` (the model value when unset).
class CABasicAnimation : public CAAnimation {
  OBJC_CLASS(CABasicAnimation, CAAnimation);

  static Ref<CABasicAnimation> animationWithKeyPath(const std::string& keyPath);

  const std::string& keyPath() const { return keyPath_; }
  void setKeyPath(const std::string& keyPath) { keyPath_ = keyPath; }
  const CAValue& fromValue() const { return fromValue_; }
  void setFromValue(CAValue value) { fromValue_ = std::move(value); }
  const CAValue& toValue() const { return toValue_; }
  void setToValue(CAValue value) { toValue_ = std::move(value); }

  Ref<CAAnimation> copyAnimation() const override;

 protected:
  void copyValuesTo(CABasicAnimation& copy) const;

 private:
  std::string keyPath_;
  CAValue fromValue_;
  CAValue toValue_;
};
