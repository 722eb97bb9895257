/*
 * Shows one asset in the grid: thumbnail, selection mark with its number, a bar for video length
 * or GIF, and loading progress. setModel is the entry point: it picks the image source, sets the
 * mark, applies the media type and starts or cancels the full-size request. Cells are reused, so
 * callbacks hold the cell weakly, and the thumbnail callback compares the asset identifier before
 * it draws. layoutSubviews applies the type and the select-button setting again, so both are kept
 * in fields. Most subviews are made on first use and owned by their parent view.
 */
#include "plugins/photo/picker/ZVTZAssetCell.h"

#include "platform/objc/ClassBuilder.h"
#include "plugins/photo/picker/ZVLayout.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerConfig.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"

OBJC_IMPLEMENT(ZVTZAssetCell) {
  builder.method<&ZVTZAssetCell::selectPhotoButtonClick>("selectPhotoButtonClick:");
}

namespace {

// Returns the view in the slot or makes one, configures it and adds it to the parent. The slot is
// weak, so the parent is the owner, and a view that has gone is simply made again.
template <class V>
Ref<V> makeOnce(WeakRef<V>& slot, const Ref<UIView>& parent, const std::function<void(V&)>& set) {
  if (auto view = slot.lock()) return view;
  auto view = objc_new<V>();
  set(*view);
  parent->addSubview(view);
  slot = view;
  return view;
}

}  // namespace

Ref<ZVTZAssetCell> ZVTZAssetCell::me() {
  return std::static_pointer_cast<ZVTZAssetCell>(shared_from_this());
}

void ZVTZAssetCell::setModel(const Ref<ZVTZAssetModel>& model) {
  model_ = model;
  if (model == nullptr) return;
  auto manager = ZVTZImageManager::manager();
  representedAssetIdentifier = manager->getAssetIdentifier(model->asset);
  // Image sources in order: the user's edited image, then the cached thumbnail if the cell may use
  // it, then a new request.
  if (model->editedImage != nullptr) {
    imageView()->setImage(model->editedImage);
  } else if (useCachedImage && model->cachedImage != nullptr) {
    imageView()->setImage(model->cachedImage);
  } else {
    // Dropped so that the model does not keep an old thumbnail while the new request runs.
    model->cachedImage = nullptr;
    requestThumbnail();
  }
  selectPhotoButton()->setSelected(model->isSelected);
  selectImageView()->setImage(model->isSelected ? photoSelImage : photoDefImage);
  indexLabel()->setHidden(!model->isSelected);
  setType(model->type);
  if (!manager->isPhotoSelectableWithAsset(model->asset) && !selectImageView()->isHidden()) {
    showSelectControls(false);
  }
  if (model->isSelected) {
    requestBigImage();
  } else {
    // Also clears the progress and the dimming that a reused cell may carry from its earlier
    // asset.
    cancelBigImageRequest();
  }
  if (model->needOscillatoryAnimation) {
    ZVLayout::showOscillatoryAnimationWithLayer_type(selectImageView()->layer(), 0);
  }
  // The bounce is played once per request; without the reset it would repeat each time the cell is
  // configured with this model.
  model->needOscillatoryAnimation = false;
  setNeedsLayout();
}

// A thumbnail for an asset this cell no longer shows is dropped: the request id the cell holds
// by then belongs to the newer asset, so nothing is cancelled for it.
void ZVTZAssetCell::requestThumbnail() {
  auto model = model_;
  WeakRef<ZVTZAssetCell> weak = me();
  // Copied now, so the callback can compare the asset it was asked for with the one the cell shows
  // by then.
  const std::string identifier = representedAssetIdentifier;
  const PHImageRequestID id =
      ZVTZImageManager::manager()
          ->getPhotoWithAsset_photoWidth_completion_progressHandler_networkAccessAllowed(
              model->asset, bounds().size.width,
              [weak, model, identifier](Ref<UIImage> image, nlohmann::ordered_json, bool degraded) {
                auto cell = weak.lock();
                if (cell == nullptr || cell->representedAssetIdentifier != identifier) return;
                cell->imageView()->setImage(image);
                model->cachedImage = image;
                // A degraded image is a quick preview with a better one to follow, so the request
                // counts as finished only on the final image.
                if (!degraded) {
                  cell->hideProgressView();
                  cell->imageRequestID = 0;
                }
              },
              nullptr, false);
  // An id of 0 means no request was made, and then there is nothing new to replace the running
  // one.
  if (id != 0 && imageRequestID != 0 && imageRequestID != id) {
    PHImageManager::defaultManager()->cancelImageRequest(imageRequestID);
  }
  imageRequestID = id;
}

void ZVTZAssetCell::showSelectControls(bool shown) {
  selectPhotoButton()->setHidden(!shown);
  selectImageView()->setHidden(!shown);
}

void ZVTZAssetCell::setType(unsigned long type) {
  // Stored because layoutSubviews applies the type again after it has set the frames.
  type_ = type;
  switch (type) {
    case ZVTZAssetModelMediaTypePhotoGif:
      showSelectControls(true);
      bottomView()->setHidden(!allowPickingGif);
      if (allowPickingGif) {
        timeLength()->setText("GIF");
        videoImgView()->setHidden(true);
        // With the icon hidden the text takes the whole bar after a 5-point inset, 95 points in a
        // cell 100 wide. layoutSubviews leaves the label's frame to this line for GIFs.
        timeLength()->setFrame({{5, 0}, {bounds().size.width - 5, 17}});
        timeLength()->setTextAlignment(NSTextAlignmentLeft);
      }
      break;
    case ZVTZAssetModelMediaTypeVideo:
      showSelectControls(true);
      bottomView()->setHidden(false);
      videoImgView()->setHidden(false);
      timeLength()->setText(model_ != nullptr ? model_->timeLength : "");
      timeLength()->setTextAlignment(NSTextAlignmentRight);
      break;
    case ZVTZAssetModelMediaTypeAudio:
      if (allowPickingMultipleVideo) {
        showSelectControls(true);
        bottomView()->setHidden(true);
      } else {
        showSelectControls(false);
      }
      break;
    default:
      showSelectControls(true);
      bottomView()->setHidden(true);
      break;
  }
}

void ZVTZAssetCell::setIndex(long index) {
  index_ = index;
  indexLabel()->setText(std::to_string(index));
  // The number has the same frame as the mark and would be covered if it lay behind it.
  contentView()->bringSubviewToFront(indexLabel());
}

// Only hides: a mark hidden for another reason is never shown again here.
void ZVTZAssetCell::setShowSelectBtn(bool show) {
  // Remembered because setType, run again on layout, can show the controls and this setting must
  // then hide them once more.
  showSelectBtn_ = show;
  if (show) return;
  if (!selectPhotoButton()->isHidden()) selectPhotoButton()->setHidden(true);
  if (!selectImageView()->isHidden()) selectImageView()->setHidden(true);
}

void ZVTZAssetCell::selectPhotoButtonClick(const Ref<UIButton>& sender) {
  if (sender == nullptr) return;
  // The page's reload may configure this cell again and replace the block while it runs.
  if (auto block = didSelectPhotoBlock) block(sender->isSelected());
  // This method never flips the button itself. The block gets the state from before the call, and
  // the state read here, after it, decides the mark and whether loading starts.
  selectImageView()->setImage(sender->isSelected() ? photoSelImage : photoDefImage);
  if (!sender->isSelected()) {
    cancelBigImageRequest();
    return;
  }
  auto config = ZVTZImagePickerConfig::sharedInstance();
  // With either option on, no bounce is played here; setModel can still play one through the
  // model's flag.
  if (!config->showSelectedIndex && !config->showPhotoCannotSelectLayer) {
    ZVLayout::showOscillatoryAnimationWithLayer_type(selectImageView()->layer(), 0);
  }
  requestBigImage();
}

void ZVTZAssetCell::requestBigImage() {
  // At most one full-size request per cell is wanted, so the earlier one is cancelled before the
  // id is overwritten.
  if (bigImageRequestID != 0) {
    PHImageManager::defaultManager()->cancelImageRequest(bigImageRequestID);
  }
  if (model_ == nullptr) return;
  WeakRef<ZVTZAssetCell> weak = me();
  // The handler tests the model the request was made for, even if the cell has since been given
  // another.
  auto model = model_;
  bigImageRequestID =
      ZVTZImageManager::manager()->requestImageDataForAsset_completion_progressHandler(
          model->asset,
          [weak](std::optional<ImageBytes>, std::string, long, nlohmann::ordered_json) {
            // The image data itself is ignored; the request serves to load it and to drive the
            // progress display.
            if (auto cell = weak.lock()) cell->hideProgressView();
          },
          [weak, model](double progress, Ref<NSError>, bool* stop, nlohmann::ordered_json) {
            auto cell = weak.lock();
            if (cell == nullptr) return;
            // Deselecting during the load ends it: the stop flag tells the photo library, and the
            // cell cancels its current request and removes the progress.
            if (!model->isSelected) {
              if (stop != nullptr) *stop = true;
              cell->cancelBigImageRequest();
              return;
            }
            // Progress below 0.02 is raised to 0.02, so a sliver shows from the start; 0.5 stays
            // 0.5.
            cell->progressView()->setProgress(std::max(progress, 0.02));
            cell->progressView()->setHidden(false);
            cell->imageView()->setAlpha(0.4);
            if (progress >= 1) cell->hideProgressView();
          });
}

void ZVTZAssetCell::cancelBigImageRequest() {
  if (bigImageRequestID != 0) {
    PHImageManager::defaultManager()->cancelImageRequest(bigImageRequestID);
    // Zero marks that nothing is running, so a second cancel does not use the old id.
    bigImageRequestID = 0;
  }
  hideProgressView();
}

void ZVTZAssetCell::hideProgressView() {
  // Tests the field, because the accessor would create a view only to hide it. Without a progress
  // view the image was never dimmed, so the alpha needs no reset.
  if (progressView_ == nullptr) return;
  progressView_->setHidden(true);
  imageView()->setAlpha(1);
}

void ZVTZAssetCell::layoutSubviews() {
  UICollectionViewCell::layoutSubviews();
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  cannotSelectLayerButton()->setFrame(bounds());
  // With preview allowed, only the 44-point top right corner selects and the rest of the cell is
  // left for opening the asset; otherwise the button covers the whole cell.
  selectPhotoButton()->setFrame(allowPreview ? CGRect{{w - 44, 0}, {44, 44}} : bounds());
  // In a cell 100 wide the mark runs from 73 to 97, 3 points from the right and top edges.
  selectImageView()->setFrame({{w - 27, 3}, {24, 24}});
  const Ref<UIImage> mark = selectImageView()->image();
  // Marks up to 27 points wide are drawn at their own size; wider ones are scaled down to fit the
  // 24-point box.
  selectImageView()->setContentMode(mark == nullptr || mark->size().width <= 27
                                        ? UIViewContentModeCenter
                                        : UIViewContentModeScaleAspectFit);
  indexLabel()->setFrame(selectImageView()->frame());
  imageView()->setFrame({{0, 0}, {w, h}});
  if (progressView_ != nullptr) progressView_->setFrame({{(w - 20) / 2, (w - 20) / 2}, {20, 20}});
  bottomView()->setFrame({{0, h - 17}, {w, 17}});
  videoImgView()->setFrame({{8, 0}, {17, 17}});
  const double iconRight = 8 + 17;
  if (type_ != ZVTZAssetModelMediaTypePhotoGif) {
    // In a cell 100 wide the label starts at 25, after the icon, and is 70 wide, which leaves 5
    // points on the right.
    timeLength()->setFrame({{iconRight, 0}, {w - iconRight - 5, 17}});
  }
  setType(type_);
  // Must follow setType, which can show the select controls again.
  setShowSelectBtn(showSelectBtn_);
  // Each view goes in front of the one before, so the number ends on top of the mark and both lie
  // over the button. Image views and labels take no touches by default, so taps there still reach
  // the button.
  for (const Ref<UIView>& view :
       std::initializer_list<Ref<UIView>>{bottomView(), cannotSelectLayerButton(),
                                          selectPhotoButton(), selectImageView(), indexLabel()}) {
    contentView()->bringSubviewToFront(view);
  }
}

Ref<UIImageView> ZVTZAssetCell::imageView() {
  return makeOnce<UIImageView>(imageView_, contentView(), [&](UIImageView& view) {
    view.setContentMode(UIViewContentModeScaleAspectFill);
    view.setClipsToBounds(true);
    view.setFrame(bounds());
  });
}

Ref<UIImageView> ZVTZAssetCell::selectImageView() {
  return makeOnce<UIImageView>(selectImageView_, contentView(), [](UIImageView& view) {
    view.setContentMode(UIViewContentModeCenter);
    view.setClipsToBounds(true);
  });
}

Ref<UIButton> ZVTZAssetCell::selectPhotoButton() {
  if (auto button = selectPhotoButton_.lock()) return button;
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  // The button is owned by the cell's content view, so a strong reference in its handler would
  // form a cycle and keep the cell alive.
  WeakRef<ZVTZAssetCell> weak = me();
  button->addHandler_forControlEvents(
      [weak](const Ref<UIControl>& sender, UIControlEvents) {
        if (auto cell = weak.lock()) {
          cell->selectPhotoButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
        }
      },
      UIControlEventTouchUpInside);
  contentView()->addSubview(button);
  selectPhotoButton_ = button;
  return button;
}

Ref<UIButton> ZVTZAssetCell::cannotSelectLayerButton() {
  if (auto button = cannotSelectLayerButton_.lock()) return button;
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  // Starts hidden and is not shown anywhere in this class; whoever configures the cell has to
  // reveal it.
  button->setHidden(true);
  contentView()->addSubview(button);
  cannotSelectLayerButton_ = button;
  return button;
}

Ref<UIView> ZVTZAssetCell::bottomView() {
  return makeOnce<UIView>(bottomView_, contentView(), [](UIView& view) {
    view.setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.8));
  });
}

Ref<UIImageView> ZVTZAssetCell::videoImgView() {
  // The icon and the length label are children of the bar, so hiding the bar hides both.
  return makeOnce<UIImageView>(videoImgView_, bottomView(), [](UIImageView& view) {
    view.setImage(ZVTZImagePickerResources::imageNamedFromMyBundle("VideoSendIcon"));
  });
}

Ref<UILabel> ZVTZAssetCell::timeLength() {
  return makeOnce<UILabel>(timeLength_, bottomView(), [](UILabel& label) {
    label.setFont(UIFont::boldSystemFontOfSize(11));
    label.setTextColor(UIColor::whiteColor());
    label.setTextAlignment(NSTextAlignmentRight);
  });
}

Ref<UILabel> ZVTZAssetCell::indexLabel() {
  return makeOnce<UILabel>(indexLabel_, contentView(), [](UILabel& label) {
    label.setFont(UIFont::systemFontOfSize(14));
    label.setTextColor(UIColor::whiteColor());
    label.setTextAlignment(NSTextAlignmentCenter);
  });
}

Ref<ZVTZProgressView> ZVTZAssetCell::progressView() {
  if (progressView_ != nullptr) return progressView_;
  progressView_ = objc_new<ZVTZProgressView>();
  progressView_->setHidden(true);
  // Added to the cell, not to its content view, so the reordering in layoutSubviews does not
  // affect it. Its frame comes from the layout that adding it brings about.
  addSubview(progressView_);
  return progressView_;
}
