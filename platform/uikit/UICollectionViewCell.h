#pragma once

#include <string>

#include "platform/uikit/UIView.h"

// One item of a collection view. Subclasses put their views into `contentView`, which always
// fills the cell, and reset per-item state in prepareForReuse.
class UICollectionViewCell : public UIView {
  OBJC_CLASS(UICollectionViewCell, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // Set once by the collection view that made the cell.
  void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
  Ref<UIView> contentView() const { return contentView_; }
  // Sizes the content view with the cell.
  void resize(CGRect frame);

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  // Clears the selection and highlight; subclasses call it from their own.
  virtual void prepareForReuse();

 private:
  std::string reuseIdentifier_;
  Ref<UIView> contentView_;
  bool selected_ = false;
  bool highlighted_ = false;
};
