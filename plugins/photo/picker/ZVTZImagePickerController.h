// The photo picker: a navigation controller whose root is the album list and which, once the
// library is readable, pushes the camera roll's grid. It holds the picker's settings, texts,
// images and the selection every page shares, forwards the settings the asset service and
// the configuration singleton need, and owns the progress box, the one-button alert, the page
// shown while access is missing and the cancel path to the delegate
// (ZVTZImagePickerControllerDelegate, weak). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/NSTimer.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "plugins/photo/editor/LFPhotoEditingController.h"
#include "plugins/photo/picker/ZVTZAssetModel.h"

class ZVTZPhotoPickerController;

class ZVTZImagePickerController : public UINavigationController {
  OBJC_CLASS(ZVTZImagePickerController, UINavigationController);

  using VideoPageBlock =
      std::function<void(Ref<UIButton> playButton, Ref<UIView> toolBar, Ref<UIButton> doneButton)>;
  using VideoFinishBlock = std::function<void(Ref<UIImage> cover, Ref<PHAsset> asset)>;

  // Pushes the camera roll's grid when the library is readable.
  Ref<ZVTZImagePickerController> initWithMaxImagesCount_columnNumber_delegate(
      long maxImagesCount, long columnNumber, const Ref<NSObject>& delegate);
  Ref<ZVTZImagePickerController> initWithMaxImagesCount_columnNumber_delegate_pushPhotoPickerVc(
      long maxImagesCount, long columnNumber, const Ref<NSObject>& delegate,
      bool pushPhotoPickerVc);

  // Settings whose setters do more than store.
  long maxImagesCount() const { return maxImagesCount_; }
  void setMaxImagesCount(long count);
  long columnNumber() const { return columnNumber_; }
  void setColumnNumber(long columnNumber);
  double photoWidth() const { return photoWidth_; }
  void setPhotoWidth(double width);
  double photoPreviewMaxWidth() const { return photoPreviewMaxWidth_; }
  void setPhotoPreviewMaxWidth(double width);
  long timeout() const { return timeout_; }
  void setTimeout(long seconds);
  bool sortAscendingByModificationDate() const { return sortAscending_; }
  void setSortAscendingByModificationDate(bool ascending);
  void setMinPhotoWidthSelectable(long pixels);
  void setMinPhotoHeightSelectable(long pixels);
  void setHideWhenCanNotSelect(bool hide);
  bool allowPickingImage() const { return allowPickingImage_; }
  void setAllowPickingImage(bool allow);
  bool allowPickingVideo() const { return allowPickingVideo_; }
  void setAllowPickingVideo(bool allow);
  bool showSelectedIndex() const { return showSelectedIndex_; }
  void setShowSelectedIndex(bool show);
  bool showPhotoCannotSelectLayer() const { return showPhotoCannotSelectLayer_; }
  void setShowPhotoCannotSelectLayer(bool show);
  bool showSelectBtn() const { return showSelectBtn_; }
  void setShowSelectBtn(bool show);
  Ref<NSObject> pickerDelegate() const { return pickerDelegate_.lock(); }
  void setPickerDelegate(const Ref<NSObject>& delegate);
  Ref<UIColor> iconThemeColor() const { return iconThemeColor_; }
  void setIconThemeColor(const Ref<UIColor>& color);
  void setNaviTitleColor(const Ref<UIColor>& color);
  void setNaviTitleFont(const Ref<UIFont>& font);

  // Image names: setting one loads its picture.
  const std::string& takePictureImageName() const { return takePictureImageName_; }
  void setTakePictureImageName(const std::string& name);
  void setPhotoSelImageName(const std::string& name);
  void setPhotoDefImageName(const std::string& name);
  void setPhotoPreviewOriginDefImageName(const std::string& name);
  void setPhotoOriginDefImageName(const std::string& name);
  void setPhotoOriginSelImageName(const std::string& name);

  // Plain settings.
  long minImagesCount = 0;
  bool allowPickingGif = false;
  bool allowPickingMultipleVideo = false;
  bool allowPickingOriginalPhoto = true;
  bool allowTakePicture = true;
  bool allowTakeVideo = true;
  double videoMaximumDuration = 600;
  bool allowPreview = true;
  bool alwaysEnableDoneBtn = false;
  bool autoDismiss = true;
  bool onlyReturnAsset = false;
  bool isSelectOriginalPhoto = false;
  bool needShowStatusBar = true;
  long statusBarStyle = 1;
  Ref<UIColor> cannotSelectLayerColor;
  Ref<UIColor> naviTitleColor;
  Ref<UIFont> naviTitleFont;
  Ref<UIColor> barItemTextColor;
  Ref<UIFont> barItemTextFont;
  Ref<UIColor> oKButtonTitleColorNormal;
  Ref<UIColor> oKButtonTitleColorDisabled;
  std::string doneBtnTitleStr;
  std::string cancelBtnTitleStr;
  std::string previewBtnTitleStr;
  std::string fullImageBtnTitleStr;
  std::string settingBtnTitleStr;
  std::string processHintStr;
  Ref<UIImage> takePictureImage;
  Ref<UIImage> photoSelImage;
  Ref<UIImage> photoDefImage;
  Ref<UIImage> photoPreviewOriginDefImage;
  Ref<UIImage> photoOriginDefImage;
  Ref<UIImage> photoOriginSelImage;
  Ref<UIImage> photoNumberIconImage;
  // Only its presence is read: the grid then shows its own close control.
  std::function<void(Ref<UIButton>)> navLeftBarButtonSettingBlock;
  // Read by the video page; none by default.
  VideoPageBlock videoPreviewPageUIConfigBlock;
  VideoPageBlock videoPreviewPageDidLayoutSubviewsBlock;
  VideoFinishBlock didFinishPickingVideoHandle;
  Ref<ZVTZPhotoPickerController> photoPickerVc;

  // The selection every page shares, in selection order.
  const std::vector<Ref<PHAsset>>& selectedAssets() const { return selectedAssets_; }
  void setSelectedAssets(const std::vector<Ref<PHAsset>>& assets);
  std::vector<Ref<ZVTZAssetModel>> selectedModels;
  std::vector<std::string> selectedAssetIds;
  void addSelectedModel(const Ref<ZVTZAssetModel>& model);
  void removeSelectedModel(const Ref<ZVTZAssetModel>& model);

  void pushPhotoPickerVc();
  bool didPushPhotoPickerVc() const { return didPushPhotoPickerVc_; }
  void showProgressHUD();
  void showProgressHUD_(bool timeout);
  void hideProgressHUD();
  bool isProgressHUDShown() const;
  Ref<UIAlertController> showAlertWithTitle(const std::string& title);
  void hideAlertView(const Ref<UIAlertController>& alert);
  void cancelButtonClick();
  void callDelegateMethod();
  void settingBtnClick();
  // Nil colour means the theme colour; the image is at the screen's scale.
  Ref<UIImage> createImageWithColor_size_radius(const Ref<UIColor>& color, CGSize size,
                                                double radius);

  // Pushing turns off the page's automatic inset adjustment and tells the page it appears;
  // popping tells the page below.
  void pushViewController_animated(const Ref<UIViewController>& controller, bool animated);
  // Pushes `editor` without animation, the status bar hidden, on the model's picture: its
  // edited image at once, else the library's full data decoded when it arrives (nothing opens
  // without data). The picture also becomes the asset service's `originalEditImage` when
  // `original` is set (the crop tool's reset returns to it).
  void pushEditor_forModel_original(const Ref<LFPhotoEditingController>& editor,
                                    const Ref<ZVTZAssetModel>& model, bool original);
  Ref<UIViewController> popViewControllerAnimated(bool animated);
  bool navigationBar_shouldPopItem(Ref<UINavigationBar> bar, Ref<UINavigationItem> item);
  void viewDidLoad() override;
  void viewWillDisappear(bool animated);
  void viewDidLayoutSubviews();
  bool shouldAutorotate() const override { return false; }
  UIStatusBarStyle preferredStatusBarStyle() const override {
    return static_cast<UIStatusBarStyle>(statusBarStyle);
  }

  // The page shown while access is missing.
  Ref<UILabel> tipLabel() const { return tipLabel_; }
  Ref<UIButton> settingBtn() const { return settingBtn_; }

  // Tells a page it is about to show (or leave), when it answers "viewWillAppear:"
  // ("viewWillDisappear:").
  static void sendViewWillAppear(const Ref<UIViewController>& page, bool animated);
  static void sendViewWillDisappear(const Ref<UIViewController>& page, bool animated);

 private:
  void showAccessTip(bool undetermined);
  void observeAuthrizationStatusChange();
  void buildProgressHUD();
  void applyBarAppearance();
  void reloadImageNames();

  long maxImagesCount_ = 9;
  long columnNumber_ = 4;
  double photoWidth_ = 828;
  double photoPreviewMaxWidth_ = 600;
  long timeout_ = 15;
  bool sortAscending_ = true;
  bool allowPickingImage_ = true;
  bool allowPickingVideo_ = true;
  bool showSelectedIndex_ = false;
  bool showPhotoCannotSelectLayer_ = false;
  bool showSelectBtn_ = true;
  bool pushPhotoPickerVc_ = true;
  bool didPushPhotoPickerVc_ = false;
  WeakRef<NSObject> pickerDelegate_;
  Ref<UIColor> iconThemeColor_;
  std::string takePictureImageName_;
  std::vector<Ref<PHAsset>> selectedAssets_;
  Ref<UILabel> tipLabel_;
  Ref<UIButton> settingBtn_;
  Ref<NSTimer> timer_;
  Ref<UIButton> progressHUD_;
  Ref<UIView> hudContainer_;
  Ref<UIActivityIndicatorView> hudIndicatorView_;
  Ref<UILabel> hudLabel_;
};
