// What the main edit toolbar tells the editor controller.
#pragma once

#include "platform/graphics/UIColor.h"

class LFEditToolbar;

class LFEditToolbarDelegate {
 public:
  virtual ~LFEditToolbarDelegate() = default;
  virtual void lf_editToolbar_mainDidSelectAtIndex(LFEditToolbar&, unsigned long) {}
  // Undo of the tool's last stroke.
  virtual void lf_editToolbar_subDidRevokeAtIndex(LFEditToolbar&, unsigned long) {}
  virtual void lf_editToolbar_subDidSelectAtIndexPath(LFEditToolbar&, long, long) {}
  virtual bool lf_editToolbar_canRevokeAtIndex(LFEditToolbar&, unsigned long) { return false; }
  virtual void lf_editToolbar_drawColorDidChange(LFEditToolbar&, const Ref<UIColor>&) {}
  virtual void lf_editToolbar_drawBrushDidChange(LFEditToolbar&, long, long) {}
};
