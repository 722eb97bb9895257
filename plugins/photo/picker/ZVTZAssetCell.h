// A grid cell: the asset's thumbnail (or its edited picture), the select mark with the
// selection's index, the GIF or video badge, the layer shown when no more can be selected,
// and the download ring while a selected photo is fetched in full ahead of the done flow.
// Thumbnails are asked at the cell's width without network access; one that arrives after the
// cell moved on to another asset is dropped and nothing is cancelled for it. Main thread only.
#pragma once

#include <functional>

#include "platform/photos/PHImageManager.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "plugins/photo/picker/ZVTZAssetModel.h"
#include "plugins/photo/picker/ZVTZProgressView.h"

class ZVTZAssetCell : public UICollectionViewCell {
  OBJC_CLASS(ZVTZAssetCell, UICollectionViewCell);

  Ref<ZVTZAssetModel> model() const { return model_; }
  void setModel(const Ref<ZVTZAssetModel>& model);
  unsigned long type() const { return type_; }
  void setType(unsigned long type);
  long index() const { return index_; }
  void setIndex(long index);
  bool showSelectBtn() const { return showSelectBtn_; }
  void setShowSelectBtn(bool show);
  void selectPhotoButtonClick(const Ref<UIButton>& sender);
  void requestBigImage();
  void cancelBigImageRequest();
  void hideProgressView();
  void layoutSubviews() override;

  bool allowPickingGif = false;
  bool allowPickingMultipleVideo = false;
  bool allowPreview = true;
  bool useCachedImage = false;
  Ref<UIImage> photoSelImage;
  Ref<UIImage> photoDefImage;
  std::string representedAssetIdentifier;
  PHImageRequestID imageRequestID = 0;
  PHImageRequestID bigImageRequestID = 0;
  // Called with the select mark's state before the tap.
  std::function<void(bool isSelected)> didSelectPhotoBlock;

  Ref<UIImageView> imageView();
  Ref<UIImageView> selectImageView();
  Ref<UIButton> selectPhotoButton();
  Ref<UIButton> cannotSelectLayerButton();
  Ref<UIView> bottomView();
  Ref<UIImageView> videoImgView();
  Ref<UILabel> timeLength();
  Ref<UILabel> indexLabel();
  Ref<ZVTZProgressView> progressView();

 private:
  Ref<ZVTZAssetCell> me();
  void requestThumbnail();
  void showSelectControls(bool shown);

  Ref<ZVTZAssetModel> model_;
  unsigned long type_ = 0;
  long index_ = 0;
  bool showSelectBtn_ = true;
  WeakRef<UIImageView> imageView_;
  WeakRef<UIImageView> selectImageView_;
  WeakRef<UIButton> selectPhotoButton_;
  WeakRef<UIButton> cannotSelectLayerButton_;
  WeakRef<UIView> bottomView_;
  WeakRef<UIImageView> videoImgView_;
  WeakRef<UILabel> timeLength_;
  WeakRef<UILabel> indexLabel_;
  Ref<ZVTZProgressView> progressView_;
};
