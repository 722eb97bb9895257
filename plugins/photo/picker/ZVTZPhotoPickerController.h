// The grid page: one album's assets as square cells, with selection up to the picker's
// maximum, original-size choice, a close control over the bar and the done flow that fetches
// every selected photo (saving edited ones first) and hands photos, assets and infos to the
// picker's delegate in selection order. The grid shows cells only for visible items; a
// model's cached thumbnail is kept only while it is among the recently shown. Album and asset
// fetches run on a global queue; everything else on the main thread.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImagePickerController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"
#include "plugins/photo/picker/VQTZPhotoTitleView.h"
#include "plugins/photo/picker/ZVTZAlbumModel.h"
#include "plugins/photo/picker/ZVTZAssetCell.h"
#include "plugins/photo/picker/ZVTZCollectionView.h"
#include "plugins/photo/picker/ZVTZPhotoPreviewController.h"
#include "plugins/photo/picker/iOS14GalleryAdapter.h"

class ZVTZImagePickerController;

class ZVTZPhotoPickerController : public UIViewController {
  OBJC_CLASS(ZVTZPhotoPickerController, UIViewController);

  // What an item of the grid shows.
  enum class ItemKind { asset, camera, add };
  struct Item {
    ItemKind kind = ItemKind::asset;
    long modelIndex = -1;
  };
  // The grid's items for n models: a limited library adds the add cell last; a camera cell
  // comes first in a descending grid, else last.
  static long itemCount(long models, bool camera, bool limited);
  static Item itemAt(long item, long models, bool camera, bool limited, bool ascending);

  bool isFirstAppear = true;
  long columnNumber = 4;
  Ref<ZVTZAlbumModel> model;
  std::string doneButtonTitle;
  std::vector<Ref<ZVTZAlbumModel>> albumArr;
  bool isSelectOriginalPhoto = false;
  bool useCachedImage = false;
  long status = 0;
  std::vector<Ref<ZVTZAssetModel>> models;
  bool modelsLoaded = false;
  bool showTakePhotoBtn = false;
  bool shouldScrollToBottom = true;
  double offsetItemCount = 0;
  // Hears the library's changes (system version 14 on): a limited library reloads.
  Ref<iOS14GalleryAdapter> adapter;

  void viewDidLoad() override;
  void viewWillAppear(bool animated);
  void viewWillDisappear(bool animated);
  void viewDidLayoutSubviews();
  bool prefersStatusBarHidden() const override { return false; }
  UIStatusBarStyle preferredStatusBarStyle() const override { return UIStatusBarStyleLightContent; }

  void fetchAssetModels();
  void checkSelectedModels();
  void cleanIsNotExistImage();
  void refreshBottomToolBarStatus();
  void scrollCollectionViewToBottom();
  void setUseCachedImageAndReloadData();
  void previewButtonClick();
  void pushPhotoPrevireViewController(const Ref<ZVTZPhotoPreviewController>& preview);
  // Crop mode: the crop editor on the tapped photo; its result goes to the gallery through
  // the asset service's crop callbacks.
  void goEditPhotoPage(const Ref<ZVTZAssetModel>& model);
  void reloadAfterPreview();
  void originalPhotoButtonClick();
  void doneButtonClick();
  void navLeftBarButtonClick();
  void didGetAllPhotos_assets_infoArr(const Ref<NSArray>& photos, const Ref<NSArray>& assets,
                                      const Ref<NSArray>& infos);

  // The camera cell: the system camera over the picker; a capture is saved into the library
  // and joins the grid (and the selection, or is handed over at once at maximum 1).
  void takePhoto();
  void pushImagePickerController();
  void alertView_clickedButtonAtIndex(Ref<NSObject> alert, long index);
  void imagePickerController_didFinishPickingMediaWithInfo(Ref<UIImagePickerController> camera,
                                                           Ref<NSDictionary> info);
  void imagePickerControllerDidCancel(Ref<UIImagePickerController> camera);
  void reloadPhotoArrayWithMediaType(const std::string& mediaType,
                                     const std::string& localIdentifier);
  Ref<UIImagePickerController> imagePickerVc();

  // The album drop-down under the title.
  void loadLocalAssets(bool apply);
  void applyAlbums(std::vector<Ref<ZVTZAlbumModel>> albums, bool apply);
  void clickTitleView();
  void updatePopTableViewByStyle(long style);
  void showAlbumTableView();
  void hideAlbumTableView();
  void emptyViewTap();
  long tableView_numberOfRowsInSection(Ref<UITableView> table, long section);
  Ref<UITableViewCell> tableView_cellForRowAtIndexPath(Ref<UITableView> table,
                                                       Ref<NSIndexPath> path);
  void tableView_didSelectRowAtIndexPath(Ref<UITableView> table, Ref<NSIndexPath> path);
  Ref<VQTZPhotoTitleView> titleView() const { return titleView_; }
  Ref<UITableView> popTableView();
  Ref<UIView> blackContainer();
  Ref<UIView> emptyContainer();

  long collectionView_numberOfItemsInSection(Ref<UICollectionView> view, long section);
  Ref<UICollectionViewCell> collectionView_cellForItemAtIndexPath(Ref<UICollectionView> view,
                                                                  Ref<NSIndexPath> path);
  void collectionView_didSelectItemAtIndexPath(Ref<UICollectionView> view, Ref<NSIndexPath> path);

  Ref<ZVTZCollectionView> collectionView() const { return collectionView_; }
  Ref<UICollectionViewFlowLayout> layout() const { return layout_; }
  Ref<UIView> bottomToolBar() const { return bottomToolBar_; }
  Ref<UIButton> previewButton() const { return previewButton_; }
  Ref<UIButton> originalPhotoButton() const { return originalPhotoButton_; }
  Ref<UIButton> doneButton() const { return doneButton_; }
  Ref<UIControl> customCloseButtonView() const { return customCloseButtonView_; }
  bool isLimited() const { return status == 4; }
  bool isCropMode() const;

 private:
  class DoneFlow;

  Ref<ZVTZPhotoPickerController> me();
  Ref<ZVTZImagePickerController> picker() const;
  void initSubviews();
  void configCollectionView();
  void configBottomToolBar();
  void setupCustomCloseButton();
  void layoutCustomCloseButton();
  void removeCustomCloseButton();
  void applyColours();
  void selectTapped(Ref<ZVTZAssetCell> cell, Ref<ZVTZAssetModel> model, bool wasSelected);
  void captureSaved(const std::string& mediaType, const std::string& localIdentifier,
                    const Ref<NSError>& error);
  Ref<UICollectionViewCell> specialCell(const Ref<UICollectionView>& view,
                                        const Ref<NSIndexPath>& path, ItemKind kind);
  void configureAssetCell(const Ref<ZVTZAssetCell>& cell, const Ref<ZVTZAssetModel>& model);
  void rememberShown(const Ref<ZVTZAssetModel>& model);
  void callDelegateMethodWithPhotos_assets_infoArr(const Ref<NSArray>& photos,
                                                   const Ref<NSArray>& assets,
                                                   const Ref<NSArray>& infos);
  double toolBarHeight() const;
  double contentTop();

  Ref<VQTZPhotoTitleView> titleView_;
  Ref<UITableView> popTableView_;
  Ref<UIView> blackContainer_;
  Ref<UIView> emptyContainer_;
  Ref<ZVTZCollectionView> collectionView_;
  Ref<UICollectionViewFlowLayout> layout_;
  Ref<UIView> bottomToolBar_;
  Ref<UIButton> previewButton_;
  Ref<UIButton> originalPhotoButton_;
  Ref<UIButton> doneButton_;
  Ref<UIView> divideLine_;
  Ref<UIControl> customCloseButtonView_;
  Ref<UIImagePickerController> imagePickerVc_;
  // Models whose cached thumbnails are kept, oldest shown first.
  std::deque<Ref<ZVTZAssetModel>> shownModels_;
};
