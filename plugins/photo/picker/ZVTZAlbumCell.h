#pragma once

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "plugins/photo/picker/ZVTZAlbumModel.h"

// One album row: the cover, the album's name with its count, a separator. The name is device
// data and is drawn as plain text. Main thread only.
class ZVTZAlbumCell : public UITableViewCell {
  OBJC_CLASS(ZVTZAlbumCell, UITableViewCell);

  Ref<UITableViewCell> initWithStyle_reuseIdentifier(UITableViewCellStyle style,
                                                     std::string reuseIdentifier) override;
  Ref<ZVTZAlbumModel> model() const { return model_; }
  void setModel(const Ref<ZVTZAlbumModel>& model);
  void layoutSubviews() override;

  Ref<UIImageView> posterImageView();
  Ref<UILabel> titleLabel();
  Ref<UIView> bottomView();

 private:
  Ref<ZVTZAlbumModel> model_;
  WeakRef<UIImageView> posterImageView_;
  WeakRef<UILabel> titleLabel_;
  WeakRef<UIView> bottomView_;
};
