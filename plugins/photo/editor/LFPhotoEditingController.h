// The image editor: one screen with a single picture (the editing view), a top bar with
// cancel and finish, the main toolbar of the enabled tools and the bars of each tool. In
// crop mode (the option asks for a crop of positive width and height) it starts in the crop
// tool with the crop's ratio fixed, shows no top bar, turns by re-rendering the picture, and
// answers through the asset service's crop blocks instead of its delegate: the cancel block
// on every cancel, the success block once (on a global queue) with the cropped picture, the
// failure block once with "orvo.crop.error" -1.
//
// The delegate answers the runtime protocol LFPhotoEditingControllerDelegate:
// "lf_PhotoEditingController:didFinishPhotoEdit:" (the controller and the LFPhotoEdit or nil,
// on the main queue), "lf_PhotoEditingControllerDidCancel:", else
// "lf_PhotoEditingController:didCancelPhotoEdit:" with nil. Main thread only.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "plugins/photo/NXBaseOption.h"
#include "plugins/photo/editor/LFClipToolbar.h"
#include "plugins/photo/editor/LFEditingView.h"
#include "plugins/photo/editor/kit/LFBaseEditingController.h"
#include "plugins/photo/editor/kit/LFCancelBlock.h"
#include "plugins/photo/editor/kit/LFEditToolbar.h"
#include "plugins/photo/editor/kit/LFFilterBar.h"
#include "plugins/photo/editor/kit/LFPhotoEdit.h"
#include "plugins/photo/editor/kit/LFSafeAreaMaskView.h"
#include "plugins/photo/editor/kit/LFStickerBar.h"
#include "plugins/photo/editor/kit/LFTextBar.h"
#include "plugins/photo/editor/kit/LFZoomingView.h"

class LFPhotoEditingController : public LFBaseEditingController,
                                 public LFEditingViewDelegate,
                                 public LFEditToolbarDelegate,
                                 public LFStickerBarDelegate,
                                 public LFFilterBarDelegate,
                                 public LFTextBarDelegate {
  OBJC_CLASS(LFPhotoEditingController, LFBaseEditingController);
  using Json = nlohmann::ordered_json;

  // Tool bits of `operationType`.
  static constexpr std::uint64_t kDraw = 1;
  static constexpr std::uint64_t kSticker = 2;
  static constexpr std::uint64_t kText = 4;
  static constexpr std::uint64_t kSplash = 8;
  static constexpr std::uint64_t kFilter = 16;
  static constexpr std::uint64_t kCrop = 32;

  Ref<LFBaseEditingController> initWithOrientation(UIInterfaceOrientation orientation) override;

  Ref<UIImage> editImage() const { return editImage_; }
  // Keeps a decoded copy; an animated picture loses the mosaic tool.
  void setEditImage(Ref<UIImage> image) { setEditImage_durations(std::move(image), {}); }
  void setEditImage_durations(Ref<UIImage> image, std::vector<double> durations);
  const std::vector<double>& durations() const { return durations_; }
  // Resumes an earlier edit: its unedited picture and its edit data.
  void setPhotoEdit(const Ref<LFPhotoEdit>& edit);
  // Sets the default tools and the tools to open at start.
  void setDefaultOperationType(std::uint64_t type);

  std::uint64_t operationType = ~std::uint64_t{0};
  std::uint64_t defaultOperationType = 0;
  std::uint64_t initSelectedOperationType = 0;
  Json operationAttrs;
  WeakRef<NSObject> delegate;
  double naviHeight = 64;
  Ref<NXBaseOption> option;
  // A crop side above this many pixels fails at once (the application's "cropMaxSide").
  long cropMaxSide = NXBaseOption::kDefaultCropMaxSide;

  // The option keys: an integer (0 when absent or of another type), an array, a Boolean
  // (YES for an absent crop Boolean key). A value of the wrong type is logged and counts as
  // absent.
  long operationSubTypeForKey(const std::string& key) const;
  std::optional<Json> operationArrayForKey(const std::string& key) const;
  bool operationBOOLForKey(const std::string& key) const;

  void viewDidLoad() override;

  // The crop tool.
  Ref<LFClipToolbar> edit_clipping_toolBar();
  void changeClipMenu(bool show) { changeClipMenu_animated(show, true); }
  void changeClipMenu_animated(bool show, bool animated);
  // In crop mode: the turned picture replaces the shown one and the crop starts again.
  void refreshViewController(const Ref<UIImage>& image);

  void lf_clipToolbarDidCancel(const Ref<LFClipToolbar>& toolbar);
  void lf_clipToolbarDidFinish(const Ref<LFClipToolbar>& toolbar);
  void lf_clipToolbarDidReset(const Ref<LFClipToolbar>& toolbar);
  void lf_clipToolbarDidRotate(const Ref<LFClipToolbar>& toolbar);
  void lf_clipToolbarDidAspectRatio(const Ref<LFClipToolbar>& toolbar);
  bool lf_clipToolbarCanRotate(const Ref<LFClipToolbar>& toolbar);
  bool lf_clipToolbarCanAspectRatio(const Ref<LFClipToolbar>& toolbar);

  void finishButtonClick();
  void cancelButtonClick();

  // The bars.
  bool isHideNaviBar() const { return isHideNaviBar_; }
  void singlePressed() { singlePressedWithAnimated(true); }
  void singlePressedWithAnimated(bool animated);
  void changedBarState() { changedBarStateWithAnimated(true); }
  void changedBarStateWithAnimated(bool animated);
  bool gestureRecognizer_shouldReceiveTouch(const Ref<UIGestureRecognizer>& recognizer,
                                            const Ref<UITouch>& touch);

  Ref<LFEditingView> editingView() const { return editingView_; }
  Ref<UIView> topBar() const { return topBar_; }
  Ref<LFEditToolbar> editToolbar() const { return edit_toolBar_; }
  Ref<LFSafeAreaMaskView> safeAreaMaskView() const { return safeAreaMaskView_; }
  Ref<UITapGestureRecognizer> tapRecognizer() const { return singleTapRecognizer_; }

  // Editing view events.
  void lf_EditingViewWillBeginEditing(LFEditingView&) override;
  void lf_EditingViewDidEndEditing(LFEditingView&) override;
  void lf_EditingViewDidAppearClip(LFEditingView&) override;

  // Main toolbar events.
  void lf_editToolbar_mainDidSelectAtIndex(LFEditToolbar&, unsigned long item) override;
  void lf_editToolbar_subDidRevokeAtIndex(LFEditToolbar&, unsigned long item) override;
  void lf_editToolbar_subDidSelectAtIndexPath(LFEditToolbar&, long section, long row) override;
  bool lf_editToolbar_canRevokeAtIndex(LFEditToolbar&, unsigned long item) override;
  void lf_editToolbar_drawColorDidChange(LFEditToolbar&, const Ref<UIColor>& color) override;

  // The tool bars.
  void changeStickerMenu_animated(bool show, bool animated);
  void changeFilterMenu_animated(bool show, bool animated);
  // Opens the text bar on a text sticker (nil: a new text); nothing while one is open.
  void showTextBarController(const Ref<LFStickerItem>& text);
  Ref<LFTextBar> textBar() const;
  Ref<LFStickerBar> stickerBar() const { return stickerBar_; }
  Ref<LFFilterBar> filterBar() const { return filterBar_; }
  // The thumbnail source of the filter bar, made once.
  Ref<UIImage> filterSmallImage();
  Ref<LFZoomingView> editLayers() const;

  void lf_stickerBar_didSelectImage(LFStickerBar&, const Ref<UIImage>& image) override;
  void lf_filterBar_didSelectType(LFFilterBar&, int type) override;
  std::string lf_filterBarName_type(int type) override;
  void lf_textBarController_didFinishText(LFTextBar&, const Ref<LFStickerItem>& text) override;
  void lf_textBarControllerDidCancel(LFTextBar&) override;
  void lf_textBarControllerDidReachMaximumLimit(LFTextBar&) override;

 protected:
  bool isCropMode() const;

 private:
  void configScrollView();
  void configCustomNaviBar();
  void configBottomToolBar();
  void configDefaultOperation();
  void configCropMode();
  UIEdgeInsets navigationSafeAreaInsets() const;
  void closeClipTool();
  void failCrop();
  void renderResult(const std::function<void(Ref<LFPhotoEdit>)>& done);
  void showAspectRatioSheet(const Ref<LFClipToolbar>& toolbar);
  void fadeClipToolbar(double alpha);
  void wireEditLayers();
  void hideBarsForStroke();
  void restoreBarsAfterStroke(unsigned long item);
  void prepareSplashBrushes();
  CGRect visibleLayerRect() const;

  Ref<LFEditingView> editingView_;
  Ref<UIView> topBar_;
  Ref<LFEditToolbar> edit_toolBar_;
  Ref<LFClipToolbar> edit_clipping_toolBar_;
  Ref<LFSafeAreaMaskView> safeAreaMaskView_;
  Ref<UITapGestureRecognizer> singleTapRecognizer_;
  bool isHideNaviBar_ = false;
  Ref<UIImage> editImage_;
  std::vector<double> durations_;
  Json editData_;
  LFCancelBlock delayCancelBlock_;
  Ref<LFStickerBar> stickerBar_;
  Ref<LFFilterBar> filterBar_;
  Ref<UIImage> filterSmallImage_;
  Json stickerBarCacheResource_;
};
