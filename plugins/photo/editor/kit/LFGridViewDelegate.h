// What the crop grid tells the editing view.
#pragma once

class LFGridView;

class LFGridViewDelegate {
 public:
  virtual ~LFGridViewDelegate() = default;
  virtual void lf_gridViewDidBeginResizing(LFGridView&) {}
  virtual void lf_gridViewDidResizing(LFGridView&) {}
  virtual void lf_gridViewDidEndResizing(LFGridView&) {}
  virtual void lf_gridViewDidAspectRatio(LFGridView&) {}
};
