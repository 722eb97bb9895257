#pragma once

#include <mutex>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/objc/NSBlock.h"
#include "plugins/core/bridge/NXBridgeArray.h"

// A small view model for scripts: a title, a frame, a tag and subviews, a delegate told of
// changes (protocol "NXBridgeViewDelegate": required "bridgeView:didChangeTitle:", optional
// "bridgeView:didChangeFrame:" and "bridgeView:didChangeTag:"), and a title observer block
// called with (view, changed, title length in bytes).
class NXBridgeView final : public NSObject {
  OBJC_CLASS(NXBridgeView, NSObject);

  static Ref<NXBridgeView> viewWithTitle(const std::string& title);

  std::string title() const;
  void setTitle(const std::string& title);
  CGRect frame() const;
  void setFrame(CGRect frame);
  long tag() const;
  void setTag(long tag);
  // Held weakly.
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  // Encoding "v@?@BQ"; other blocks are not called.
  void setTitleObserver(const Ref<NSBlock>& observer);
  const Ref<NXBridgeArray>& subviews() const { return subviews_; }

 private:
  Ref<NXBridgeView> strongSelf();

  mutable std::mutex lock_;
  std::string title_;
  CGRect frame_{};
  long tag_ = 0;
  WeakRef<NSObject> delegate_;
  Ref<NSBlock> titleObserver_;
  Ref<NXBridgeArray> subviews_ = objc_new<NXBridgeArray>();
};
