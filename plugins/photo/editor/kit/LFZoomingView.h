// The image layer view: the picture the crop scroll view zooms, with its filter, and the
// edit layers over it: drawing, mosaic and stickers (pictures and plain texts). It keeps the
// layers' edit data and renders them for a rectangle. Main thread only.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "plugins/photo/editor/kit/LFDrawView.h"
#include "plugins/photo/editor/kit/LFSplashView.h"
#include "plugins/photo/editor/kit/LFStickerView.h"

class LFZoomingView : public UIView {
  OBJC_CLASS(LFZoomingView, UIView);
  using Json = nlohmann::ordered_json;

  Ref<UIView> initWithFrame(CGRect frame) override;

  Ref<UIImage> image() const { return image_; }
  const std::vector<double>& durations() const { return durations_; }
  void setImage_durations(Ref<UIImage> image, std::vector<double> durations);

  // The filter (0 none ... 12) and the picture with it applied.
  int filterType() const { return filterType_; }
  void setFilterType(int type);
  Ref<UIImage> filteredImage() const { return filtered_ != nullptr ? filtered_ : image_; }

  // Pixels per point the layers draw at (outer zoom × crop zoom).
  double screenScale() const { return screenScale_; }
  void setScreenScale(double scale) { screenScale_ = scale; }

  // Whether a rectangle of this view lies outside what the user sees; set by the crop view.
  std::function<bool(CGRect)> moveCenter;

  Ref<LFDrawView> drawView() const { return drawView_; }
  Ref<LFSplashView> splashView() const { return splashView_; }
  Ref<LFStickerView> stickerView() const { return stickerView_; }
  // One layer at a time takes the finger: drawing, mosaic, or neither (stickers).
  void setDrawEnable(bool enable);
  bool drawEnable() const { return drawView_->isUserInteractionEnabled(); }
  void setSplashEnable(bool enable);
  bool splashEnable() const { return splashView_->isUserInteractionEnabled(); }

  // The edit layers in `rect` (this view's coordinates) turned by the radians; null when
  // nothing is drawn on them.
  Ref<UIImage> editOtherImagesInRect_rotate(CGRect rect, double radians) const;

  // The layers' edit data; null when nothing was edited.
  Json photoEditData() const;
  void setPhotoEditData(const Json& data);

  void layoutSubviews() override;

 private:
  Ref<UIImageView> imageView_;
  Ref<LFSplashView> splashView_;
  Ref<LFDrawView> drawView_;
  Ref<LFStickerView> stickerView_;
  Ref<UIImage> image_;
  Ref<UIImage> filtered_;
  int filterType_ = 0;
  std::vector<double> durations_;
  double screenScale_ = 1;
};
