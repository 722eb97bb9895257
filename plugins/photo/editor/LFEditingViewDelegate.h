// What the editing view tells the editor controller. The defaults stand for a delegate that
// does not answer an optional method.
#pragma once

class LFEditingView;

class LFEditingViewDelegate {
 public:
  virtual ~LFEditingViewDelegate() = default;
  // A burst of crop gestures begins; it settles 0.25 s after the last one.
  virtual void lf_EditingViewWillBeginEditing(LFEditingView&) = 0;
  virtual void lf_EditingViewDidEndEditing(LFEditingView&) = 0;
  virtual void lf_EditingViewWillAppearClip(LFEditingView&) {}
  virtual void lf_EditingViewDidAppearClip(LFEditingView&) {}
  virtual void lf_EditingViewWillDisappearClip(LFEditingView&) {}
  virtual void lf_EditingViewDidDisappearClip(LFEditingView&) {}
};
