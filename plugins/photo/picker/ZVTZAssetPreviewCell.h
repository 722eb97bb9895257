// A page of the picker's preview: black, showing one model. Every cell hears the preview's
// "photoPreviewCollectionViewDidScroll" notice for as long as it lives (the centre drops a dead
// cell's registration itself); kinds that care override the reaction. Main thread only.
#pragma once

#include <functional>

#include "platform/uikit/UICollectionViewCell.h"
#include "plugins/photo/picker/ZVTZAssetModel.h"

class ZVTZAssetPreviewCell : public UICollectionViewCell {
  OBJC_CLASS(ZVTZAssetPreviewCell, UICollectionViewCell);

  static constexpr const char* kDidScrollNotification = "photoPreviewCollectionViewDidScroll";

  Ref<UIView> initWithFrame(CGRect frame) override;
  Ref<ZVTZAssetModel> model() const { return model_; }
  virtual void setModel(const Ref<ZVTZAssetModel>& model) { model_ = model; }
  virtual void configSubviews() {}
  virtual void photoPreviewCollectionViewDidScroll() {}

  std::function<void()> singleTapGestureBlock;

 protected:
  Ref<ZVTZAssetModel> model_;
};
