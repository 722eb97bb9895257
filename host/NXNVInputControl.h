#pragma once

#include "host/NXNVDrawItem.h"
#include "platform/uikit/UITextField.h"

// A text input drawn on a native view: a text field (its `slaveView`) placed at the item's
// position over the view's drawing. Input styles: "placeholder" (text) and "color" (CSS);
// "wid" names the web view its owner reports to.
class NXNVInputControl : public NXNVDrawItem {
  OBJC_CLASS(NXNVInputControl, NXNVDrawItem);

 public:
  static Ref<NXNVInputControl> controlWithPosition_style(Json position, Json styles);

  const Ref<UITextField>& slaveView() const { return slaveView_; }
  bool hasFocus() const;
  void setFocus(bool focus);
  // Puts the field at the item's position within a view of `size`.
  void layoutInSize(CGSize size);
  // The field draws itself, as a subview.
  void drawInContext(CGContextRef, CGSize) const override {}

 private:
  Ref<UITextField> slaveView_;
};
