#pragma once

#include "host/MVRNView.h"

class MVRAppContext;

// A native view that belongs somewhere: to the application window's container, to a window
// (its `parent`, a window id) or to another owner, with the application it was made for.
class NXNativeView : public MVRNView {
  OBJC_CLASS(NXNativeView, MVRNView);

  // As a window's (see MVRCoreAppFrame::belongTo): 1 the container, 0 a window, 4 another owner.
  long belongTo() const { return belongTo_; }
  void setBelongTo(long belongTo) { belongTo_ = belongTo; }
  const std::string& parent() const { return parent_; }
  void setParent(std::string frameID) { parent_ = std::move(frameID); }
  Ref<MVRAppContext> context() const { return context_.lock(); }
  void setContext(const Ref<MVRAppContext>& context) { context_ = context; }

 private:
  long belongTo_ = 1;
  std::string parent_;
  WeakRef<MVRAppContext> context_;
};
