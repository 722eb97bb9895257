#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRUIWaitingViewDelegate.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"

class MVRAppContext;
class MVRCoreAppFrame;

// The host's waiting dialog: a dim backdrop over its container with a box holding a spinner and
// a details text. Options, passed whole: "modal" (default true: taps on the backdrop are
// swallowed; false lets them reach what is below), "closeOnTap" (default false: a tap anywhere
// on it hides it and tells the delegate `hudWasHidden:`). Main thread only.
class MVRUIWaitingView final : public UIView {
  OBJC_CLASS(MVRUIWaitingView, UIView);

  Ref<MVRUIWaitingView> initWithView(const Ref<UIView>& container);
  Ref<NSObject> waitingViewDelegate() const { return delegate_.lock(); }
  void setWaitingViewDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  void setJSFrameContext(const Ref<MVRCoreAppFrame>& frame) { frame_ = frame; }
  void setAppContext(const Ref<MVRAppContext>& context) { context_ = context; }
  void setWaitingOptions(const nlohmann::ordered_json& options) { options_ = options; }
  const std::string& detailsLabelText() const { return details_->text(); }
  void setDetailsLabelText(const std::string& text);
  const std::string& UUID() const { return uuid_; }
  void setUUID(const std::string& uuid) { uuid_ = uuid; }
  const std::string& callBackID() const { return callBackID_; }
  void setCallBackID(const std::string& callbackId) { callBackID_ = callbackId; }
  bool isModal() const;

  // Covers the container and starts the spinner.
  void show(bool animated);
  // Lays the backdrop over `bounds` and centres the box in it.
  void autoLayout(CGRect bounds);

  Ref<UIView> hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) override;

  static constexpr double kBoxWidth = 140;
  static constexpr double kBoxHeight = 110;

 private:
  void tapped();

  WeakRef<UIView> container_;
  WeakRef<NSObject> delegate_;
  WeakRef<MVRCoreAppFrame> frame_;
  WeakRef<MVRAppContext> context_;
  nlohmann::ordered_json options_;
  std::string uuid_;
  std::string callBackID_;
  Ref<UIView> box_;
  Ref<UIActivityIndicatorView> spinner_;
  Ref<UILabel> details_;
};
