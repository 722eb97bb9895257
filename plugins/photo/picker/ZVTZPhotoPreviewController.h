// The picker's full-screen preview: one page per model, paged sideways, sharing the selection
// with the grid through the picker. The pages are the grid's models or, when none are given,
// the selection itself. Main thread only.
#pragma once

#include "plugins/photo/editor/kit/LFPhotoEdit.h"

#include <functional>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "plugins/photo/picker/ZVTZAssetModel.h"

// Only references to these two types appear in this header, so a forward declaration is enough.
// Code that calls into either of them has to include its header.
class ZVTZImagePickerController;
class UIAlertController;

class ZVTZPhotoPreviewController : public UIViewController {
  OBJC_CLASS(ZVTZPhotoPreviewController, UIViewController);

  // Twice the 10 point side margin that ZVTZPhotoPreviewView leaves beside its scroll view (10 +
  // 10 = 20). Changing one without the other would make the two disagree.
  static constexpr double kPageGap = 20;

  void viewDidLoad() override;
  void viewWillAppear(bool animated);
  void viewWillDisappear(bool animated);
  void viewDidLayoutSubviews();
  // A constant answer: hiding or showing the page's bars through isHideNaviBar does not alter it.
  bool prefersStatusBarHidden() const override { return true; }

  void select(const Ref<UIButton>& selectButton);
  void backButtonClick();
  void doneButtonClick();
  void originalPhotoButtonClick();
  void didTapPreviewCell();
  void refreshNaviBarAndBottomBarState();

  // The underscores stand for the colons between the parts of the Objective-C selector, so the
  // delegate methods here must keep UIKit's spelling.
  long collectionView_numberOfItemsInSection(Ref<UICollectionView> view, long section);
  Ref<UICollectionViewCell> collectionView_cellForItemAtIndexPath(Ref<UICollectionView> view,
                                                                  Ref<NSIndexPath> path);
  // During a sideways swipe two pages are partly visible, so the next page's cell is announced
  // here before the old one is reported as ended below. Work done in this pair must go by the
  // given cell and path, not by a single current page.
  void collectionView_willDisplayCell_forItemAtIndexPath(Ref<UICollectionView> view,
                                                         Ref<UICollectionViewCell> cell,
                                                         Ref<NSIndexPath> path);
  void collectionView_didEndDisplayingCell_forItemAtIndexPath(Ref<UICollectionView> view,
                                                              Ref<UICollectionViewCell> cell,
                                                              Ref<NSIndexPath> path);
  // UIKit calls this on every change of offset, those made by code included, so the work in it
  // should stay small.
  void scrollViewDidScroll(Ref<UIScrollView> scrollView);
  void didChangeStatusBarOrientationNotification();

  // The editor hand-offs: "Edit" opens the full editor on a photo; its result becomes the
  // model's edited image (the grid takes it), and finishing without a change selects the
  // photo. In crop mode done on a photo opens the crop editor, which answers the gallery.
  void editPhotoButtonClick();
  // Both arguments come as plain NSObject. The edit has to be cast before it can go to
  // updateEditPhoto_photoEditingVC, which takes an LFPhotoEdit.
  void lf_PhotoEditingController_didFinishPhotoEdit(Ref<NSObject> editor, Ref<NSObject> edit);
  void lf_PhotoEditingControllerDidCancel(Ref<NSObject> editor);
  void updateEditPhoto_photoEditingVC(const Ref<LFPhotoEdit>& edit,
                                      const Ref<UIViewController>& editor);

  std::vector<Ref<ZVTZAssetModel>> models;
  // Signed, and 0 even while models is empty, so it needs a range check before it is used as an
  // index.
  long currentIndex = 0;
  bool isSelectOriginalPhoto = false;
  // Calling an empty std::function throws, so this block and the two below must be tested before
  // they are called.
  std::function<void(Ref<ZVTZAssetModel> model, long index)> editPhotoImageBlock;
  std::function<void(bool isSelectOriginalPhoto)> backButtonClickBlock;
  std::function<void(bool isSelectOriginalPhoto)> doneButtonClickBlock;

  double progress = 0;
  Ref<UIAlertController> alertView;
  bool isHideNaviBar = false;

  Ref<UICollectionView> collectionView() const { return collectionView_; }
  Ref<UIView> naviBar() const { return naviBar_; }
  Ref<UIView> toolBar() const { return toolBar_; }
  Ref<UIButton> backButton() const { return backButton_; }
  Ref<UIButton> selectButton() const { return selectButton_; }
  Ref<UILabel> indexLabel() const { return indexLabel_; }
  Ref<UIButton> editButton() const { return editButton_; }
  Ref<UIButton> originalPhotoButton() const { return originalPhotoButton_; }
  Ref<UIButton> doneButton() const { return doneButton_; }

 private:
  Ref<ZVTZPhotoPreviewController> me();
  Ref<ZVTZImagePickerController> picker() const;
  Ref<ZVTZAssetModel> currentModel() const;
  double pageWidth();
  void configCollectionView();
  void configCustomNaviBar();
  void configBottomToolBar();
  void refreshDoneButton(const Ref<ZVTZAssetModel>& model);
  // Takes an action without parameters, such as backButtonClick, and returns a handler with the
  // control and events signature. select needs its button and so does not fit here.
  std::function<void(const Ref<UIControl>&, UIControlEvents)> on(
      void (ZVTZPhotoPreviewController::*action)());
  void photoProgressChanged(const Ref<UICollectionViewCell>& cell, double value);
  void popEditor(const Ref<UIViewController>& editor);

  // The references from here down start out null, so the accessors above return null until the
  // views have been made.
  Ref<UICollectionViewFlowLayout> layout_;
  Ref<UICollectionView> collectionView_;
  Ref<UIView> naviBar_;
  Ref<UIButton> backButton_;
  Ref<UIButton> selectButton_;
  Ref<UILabel> indexLabel_;
  Ref<UIView> toolBar_;
  Ref<UIButton> editButton_;
  Ref<UIButton> originalPhotoButton_;
  Ref<UIButton> doneButton_;
  double offsetItemCount_ = 0;
};
