/*
 * Runs the picker's navigation stack: an album list at the root and, once photo access is granted,
 * a photo grid pushed on top of it. The initializer sets the defaults, then either pushes the grid
 * or shows an access tip and polls until the user answers the prompt. Many setters also write
 * their value to the shared ZVTZImageManager or ZVTZImagePickerConfig, so those values reach
 * beyond this one picker. The class also keeps the selection as two parallel lists, shows a
 * progress overlay in the key window, and sends pages their appearance messages on push and pop.
 */
#include "plugins/photo/picker/ZVTZImagePickerController.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDelegateSend.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/photo/picker/ZVTZAlbumPickerController.h"
#include "plugins/photo/picker/ZVTZCommonTools.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerConfig.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"
#include "plugins/photo/picker/ZVTZPhotoPickerController.h"

// The strings are selectors, colons included, and have to match exactly what senders use.
OBJC_IMPLEMENT(ZVTZImagePickerController) {
  using S = ZVTZImagePickerController;
  builder.method<&S::cancelButtonClick>("cancelButtonClick")
      .method<&S::callDelegateMethod>("callDelegateMethod")
      .method<&S::settingBtnClick>("settingBtnClick")
      .method<&S::pushPhotoPickerVc>("pushPhotoPickerVc")
      .method<&S::navigationBar_shouldPopItem>("navigationBar:shouldPopItem:");
}

namespace {

using Texts = ZVTZImagePickerResources;

// Takes colour channels from 0 to 255 and scales them to 0 to 1, so 34 becomes about 0.133. Alpha
// is already on the 0 to 1 scale and passes through unchanged.
Ref<UIColor> rgb(double red, double green, double blue, double alpha = 1) {
  return UIColor::colorWithRed_green_blue_alpha(red / 255, green / 255, blue / 255, alpha);
}

// The system's address of the application's own settings page.
constexpr const char* kOpenSettingsURL = "app-settings:";

}  // namespace

Ref<ZVTZImagePickerController>
ZVTZImagePickerController::initWithMaxImagesCount_columnNumber_delegate(
    long maxImagesCount, long columnNumber, const Ref<NSObject>& delegate) {
  return initWithMaxImagesCount_columnNumber_delegate_pushPhotoPickerVc(
      maxImagesCount, columnNumber, delegate, true);
}

Ref<ZVTZImagePickerController>
ZVTZImagePickerController::initWithMaxImagesCount_columnNumber_delegate_pushPhotoPickerVc(
    long maxImagesCount, long columnNumber, const Ref<NSObject>& delegate, bool pushPhotoPickerVc) {
  // shared_from_this needs the object to be owned by a Ref already, so create the picker with
  // objc_new before calling an initializer.
  auto me = std::static_pointer_cast<ZVTZImagePickerController>(shared_from_this());
  pushPhotoPickerVc_ = pushPhotoPickerVc;
  // The album page has to be on the stack before setColumnNumber runs below, because that setter
  // looks for it at index 0.
  auto albumPage = objc_new<ZVTZAlbumPickerController>();
  albumPage->isFirstAppear = true;
  // This is the caller's raw number; setColumnNumber below replaces it with the clamped one, so 8
  // ends up as 6.
  albumPage->columnNumber = columnNumber;
  setViewControllers({albumPage});
  // Zero or a negative limit falls back to 9.
  setMaxImagesCount(maxImagesCount > 0 ? maxImagesCount : 9);
  setPickerDelegate(delegate);
  setSelectedAssets({});
  allowPickingOriginalPhoto = true;
  setAllowPickingVideo(true);
  setAllowPickingImage(true);
  allowTakePicture = true;
  allowTakeVideo = true;
  videoMaximumDuration = 600;
  setSortAscendingByModificationDate(true);
  autoDismiss = true;
  setColumnNumber(columnNumber);
  setTimeout(15);
  setPhotoWidth(828);
  setPhotoPreviewMaxWidth(600);
  naviTitleColor = UIColor::whiteColor();
  naviTitleFont = UIFont::systemFontOfSize(17);
  barItemTextFont = UIFont::systemFontOfSize(15);
  barItemTextColor = UIColor::whiteColor();
  allowPreview = true;
  statusBarStyle = 1;
  cannotSelectLayerColor = UIColor::colorWithWhite_alpha(1, 0.8);
  // Loads the button pictures as well and draws the number icon in this colour, through
  // reloadImageNames.
  setIconThemeColor(rgb(31, 185, 34));
  // The current option's confirm text wins over the localized "Done", but only when it is present
  // and not empty.
  auto option = ZVTZImageManager::manager()->option;
  doneBtnTitleStr = option != nullptr && option->confirmText && !option->confirmText->empty()
                        ? *option->confirmText
                        : Texts::zvtz_localizedStringForKey("Done");
  cancelBtnTitleStr = Texts::zvtz_localizedStringForKey("Cancel");
  previewBtnTitleStr = Texts::zvtz_localizedStringForKey("Preview");
  fullImageBtnTitleStr = Texts::zvtz_localizedStringForKey("Full image");
  settingBtnTitleStr = Texts::zvtz_localizedStringForKey("Setting");
  processHintStr = Texts::zvtz_localizedStringForKey("Processing...");
  // The title colour and font were written straight to their fields, which does not restyle the
  // bar. They are set before this point so that applyBarAppearance finds them when viewDidLoad
  // runs. The access tip below also needs the view for its width.
  loadViewIfNeeded();
  // A default that does nothing, so the block can be called without a check.
  navLeftBarButtonSettingBlock = [](Ref<UIButton>) {};
  // Read before asking: the answer to the prompt the next call raises may land at once, and
  // the page must still poll for it.
  const bool undetermined =
      ZVTZImageManager::authorizationStatus() == PHAuthorizationStatusNotDetermined;
  // Comes last because the grid push reads the column number and the allowed media types set
  // above, and the tip reads the settings button title.
  if (ZVTZImageManager::manager()->authorizationStatusAuthorized()) {
    this->pushPhotoPickerVc();
  } else {
    showAccessTip(undetermined);
  }
  return me;
}

// Places the message at y 120 with height 60 and the settings button directly beneath it at y 180.
// Polling starts only if the user had not yet answered the prompt; after a refusal the tip simply
// stays.
void ZVTZImagePickerController::showAccessTip(bool undetermined) {
  const double width = view()->bounds().size.width;
  tipLabel_ = objc_new<UILabel>();
  tipLabel_->setFrame({{8, 120}, {width - 16, 60}});
  tipLabel_->setTextAlignment(NSTextAlignmentCenter);
  tipLabel_->setNumberOfLines(0);
  tipLabel_->setFont(UIFont::systemFontOfSize(16));
  tipLabel_->setTextColor(UIColor::blackColor());
  const std::string format = Texts::zvtz_localizedStringForKey(
      "Allow %@ to access your album in \"Settings -> Privacy -> Photos\"");
  std::string tip = format;
  // Only the first placeholder is replaced. A translation without one is shown as it stands.
  if (auto at = tip.find("%@"); at != std::string::npos) {
    tip.replace(at, 2, ZVTZCommonTools::tz_appName());
  }
  tipLabel_->setText(tip);
  view()->addSubview(tipLabel_);

  settingBtn_ = UIButton::buttonWithType(UIButtonTypeSystem);
  settingBtn_->setTitle_forState(settingBtnTitleStr, UIControlStateNormal);
  settingBtn_->setFrame({{0, 180}, {width, 44}});
  settingBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(18));
  // The picker owns the button and the timer, so a strong capture in their handlers would form a
  // cycle and keep the picker alive.
  WeakRef<ZVTZImagePickerController> weak =
      std::static_pointer_cast<ZVTZImagePickerController>(shared_from_this());
  settingBtn_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (auto me = weak.lock()) me->settingBtnClick();
      },
      UIControlEventTouchUpInside);
  view()->addSubview(settingBtn_);
  if (undetermined) {
    timer_ = NSTimer::scheduledTimerWithTimeInterval(0.2, false, [weak](Ref<NSTimer>) {
      if (auto me = weak.lock()) me->observeAuthrizationStatusChange();
    });
  }
}

void ZVTZImagePickerController::observeAuthrizationStatusChange() {
  if (timer_ != nullptr) timer_->invalidate();
  timer_ = nullptr;
  WeakRef<ZVTZImagePickerController> weak =
      std::static_pointer_cast<ZVTZImagePickerController>(shared_from_this());
  if (ZVTZImageManager::authorizationStatus() == PHAuthorizationStatusNotDetermined) {
    timer_ = NSTimer::scheduledTimerWithTimeInterval(0.2, false, [weak](Ref<NSTimer>) {
      if (auto me = weak.lock()) me->observeAuthrizationStatusChange();
    });
  }
  // If the user has not answered, the next timer is already armed above, so returning here only
  // skips the work meant for the granted case.
  if (!ZVTZImageManager::manager()->authorizationStatusAuthorized()) return;
  if (tipLabel_ != nullptr) tipLabel_->removeFromSuperview();
  if (settingBtn_ != nullptr) settingBtn_->removeFromSuperview();
  pushPhotoPickerVc();
  // After a successful push the grid is the visible page and this cast fails. The album table is
  // therefore set up here only when the list itself is still showing, for example when the picker
  // was created without the grid push.
  if (auto albums = std::dynamic_pointer_cast<ZVTZAlbumPickerController>(visibleViewController())) {
    albums->configTableView();
  }
}

// Creates the grid and pushes it once the camera roll album is known. didPushPhotoPickerVc_ is
// cleared first and becomes true only after the push, so it stays false when pushing is turned off
// or no album comes back.
void ZVTZImagePickerController::pushPhotoPickerVc() {
  didPushPhotoPickerVc_ = false;
  if (!pushPhotoPickerVc_) return;
  auto grid = objc_new<ZVTZPhotoPickerController>();
  grid->isFirstAppear = true;
  grid->columnNumber = columnNumber_;
  photoPickerVc = grid;
  // Album requests complete synchronously on the calling thread, which is why the callback can
  // capture this directly and why the caller can inspect the stack right afterwards.
  ZVTZImageManager::manager()->getCameraRollAlbum_allowPickingImage_needFetchAssets_completion(
      allowPickingVideo_, allowPickingImage_, false, [this, grid](Ref<ZVTZAlbumModel> album) {
        if (album == nullptr) return;
        grid->model = album;
        pushViewController_animated(grid, true);
        didPushPhotoPickerVc_ = true;
      });
}

void ZVTZImagePickerController::viewDidLoad() {
  UINavigationController::viewDidLoad();
  // Remembers whether the status bar was visible when the view loaded, before
  // pushEditor_forModel_original can hide it.
  needShowStatusBar = !UIApplication::sharedApplication()->isStatusBarHidden();
  view()->setBackgroundColor(UIColor::whiteColor());
  // The manager outlives each picker and keeps its values, so a setting left by an earlier user
  // has to be cleared here.
  ZVTZImageManager::manager()->shouldFixOrientation = false;
  oKButtonTitleColorNormal = UIColor::whiteColor();
  oKButtonTitleColorDisabled = UIColor::grayColor();
  applyBarAppearance();
  setAutomaticallyAdjustsScrollViewInsets(false);
}

// The bar is opaque, dark grey, with white titles.
void ZVTZImagePickerController::applyBarAppearance() {
  Ref<UINavigationBar> bar = navigationBar();
  bar->setBarTintColor(rgb(34, 34, 34));
  bar->setBackgroundColor(rgb(34, 34, 34));
  if (naviTitleColor != nullptr) bar->titleLabel()->setTextColor(naviTitleColor);
  if (naviTitleFont != nullptr) bar->titleLabel()->setFont(naviTitleFont);
  bar->backButton()->setImage_forState(Texts::imageNamedFromMyBundle("navi_back"),
                                       UIControlStateNormal);
  bar->backButton()->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
}

// Before the view is loaded the colour is only stored, and viewDidLoad applies it later.
// Afterwards the bar is restyled at once.
void ZVTZImagePickerController::setNaviTitleColor(const Ref<UIColor>& color) {
  naviTitleColor = color;
  if (isViewLoaded()) applyBarAppearance();
}

void ZVTZImagePickerController::setNaviTitleFont(const Ref<UIFont>& font) {
  naviTitleFont = font;
  if (isViewLoaded()) applyBarAppearance();
}

// A limit of 1 or more switches the select marks on, and no limit switches them off. To hide them
// in single selection, call setShowSelectBtn(false) after this, since a later call here shows them
// again.
void ZVTZImagePickerController::setMaxImagesCount(long count) {
  maxImagesCount_ = count;
  if (count >= 1) showSelectBtn_ = true;
}

void ZVTZImagePickerController::setShowSelectBtn(bool show) {
  // Several pictures can only be picked with the select marks.
  showSelectBtn_ = show || maxImagesCount_ >= 2;
}

// Limits the columns to 2 through 6, so 1 becomes 2 and 8 becomes 6, and passes the result to the
// album page and the manager. A grid that was already pushed keeps the number it was given at
// creation.
void ZVTZImagePickerController::setColumnNumber(long columnNumber) {
  columnNumber_ = std::clamp(columnNumber, 2L, 6L);
  if (!viewControllers().empty()) {
    if (auto albums = std::dynamic_pointer_cast<ZVTZAlbumPickerController>(viewControllers()[0])) {
      albums->columnNumber = columnNumber_;
    }
  }
  ZVTZImageManager::manager()->setColumnNumber(columnNumber_);
}

void ZVTZImagePickerController::setPhotoWidth(double width) {
  photoWidth_ = width;
  ZVTZImageManager::manager()->setPhotoWidth(width);
}

// Keeps the preview width between 500 and 800: 300 becomes 500, while the default of 600 passes
// unchanged.
void ZVTZImagePickerController::setPhotoPreviewMaxWidth(double width) {
  photoPreviewMaxWidth_ = std::clamp(width, 500.0, 800.0);
  ZVTZImageManager::manager()->photoPreviewMaxWidth = photoPreviewMaxWidth_;
}

// The result lies between 5 and 60 seconds: 4 and below, negatives included, become 5, 15 stays,
// and 90 becomes 60.
void ZVTZImagePickerController::setTimeout(long seconds) {
  timeout_ = seconds <= 4 ? 5 : std::min(seconds, 60L);
}

void ZVTZImagePickerController::setSortAscendingByModificationDate(bool ascending) {
  sortAscending_ = ascending;
  ZVTZImageManager::manager()->sortAscendingByModificationDate = ascending;
}

void ZVTZImagePickerController::setMinPhotoWidthSelectable(long pixels) {
  ZVTZImageManager::manager()->minPhotoWidthSelectable = pixels;
}

void ZVTZImagePickerController::setMinPhotoHeightSelectable(long pixels) {
  ZVTZImageManager::manager()->minPhotoHeightSelectable = pixels;
}

void ZVTZImagePickerController::setHideWhenCanNotSelect(bool hide) {
  ZVTZImageManager::manager()->hideWhenCanNotSelect = hide;
}

// Forbidding images also turns off taking pictures. Allowing them again does not turn it back on;
// allowTakePicture then has to be set separately.
void ZVTZImagePickerController::setAllowPickingImage(bool allow) {
  allowPickingImage_ = allow;
  ZVTZImagePickerConfig::sharedInstance()->allowPickingImage = allow;
  if (!allow) allowTakePicture = false;
}

// Couples video picking to allowTakeVideo in the same one-way manner.
void ZVTZImagePickerController::setAllowPickingVideo(bool allow) {
  allowPickingVideo_ = allow;
  ZVTZImagePickerConfig::sharedInstance()->allowPickingVideo = allow;
  if (!allow) allowTakeVideo = false;
}

// Replaces the tick picture with a plain disc in the theme colour, since a radius of 24 is half of
// the 48 side. Call it after setIconThemeColor, which loads the bundled tick again; passing false
// leaves the disc in place.
void ZVTZImagePickerController::setShowSelectedIndex(bool show) {
  showSelectedIndex_ = show;
  ZVTZImagePickerConfig::sharedInstance()->showSelectedIndex = show;
  if (show) photoSelImage = createImageWithColor_size_radius(nullptr, {48, 48}, 24);
}

void ZVTZImagePickerController::setShowPhotoCannotSelectLayer(bool show) {
  showPhotoCannotSelectLayer_ = show;
  ZVTZImagePickerConfig::sharedInstance()->showPhotoCannotSelectLayer = show;
}

// The manager needs the delegate too, because its album and asset filters ask it.
void ZVTZImagePickerController::setPickerDelegate(const Ref<NSObject>& delegate) {
  pickerDelegate_ = delegate;
  ZVTZImageManager::manager()->pickerDelegate = delegate;
}

// The colour has to be stored before the reload, which draws with iconThemeColor_.
void ZVTZImagePickerController::setIconThemeColor(const Ref<UIColor>& color) {
  iconThemeColor_ = color;
  reloadImageNames();
}

// Puts every button picture back to its bundled default, so pictures chosen through the single
// setters must be set after the theme colour.
void ZVTZImagePickerController::reloadImageNames() {
  setTakePictureImageName("takePicture80");
  setPhotoSelImageName("photo_sel_photoPickerVc");
  setPhotoDefImageName("new_origin_unselected");
  setPhotoPreviewOriginDefImageName("preview_original_def");
  setPhotoOriginDefImageName("new_origin_unselected");
  setPhotoOriginSelImageName("new_origin_selected");
  photoNumberIconImage = createImageWithColor_size_radius(nullptr, {48, 48}, 24);
}

void ZVTZImagePickerController::setTakePictureImageName(const std::string& name) {
  takePictureImageName_ = name;
  takePictureImage = Texts::imageNamedFromMyBundle(name);
}
void ZVTZImagePickerController::setPhotoSelImageName(const std::string& name) {
  photoSelImage = Texts::imageNamedFromMyBundle(name);
}
void ZVTZImagePickerController::setPhotoDefImageName(const std::string& name) {
  photoDefImage = Texts::imageNamedFromMyBundle(name);
}
void ZVTZImagePickerController::setPhotoPreviewOriginDefImageName(const std::string& name) {
  photoPreviewOriginDefImage = Texts::imageNamedFromMyBundle(name);
}
void ZVTZImagePickerController::setPhotoOriginDefImageName(const std::string& name) {
  photoOriginDefImage = Texts::imageNamedFromMyBundle(name);
}
void ZVTZImagePickerController::setPhotoOriginSelImageName(const std::string& name) {
  photoOriginSelImage = Texts::imageNamedFromMyBundle(name);
}

// Replaces the whole selection: both lists are emptied and rebuilt in the given order, with one
// selected model per asset. A repeated asset yields repeated entries.
void ZVTZImagePickerController::setSelectedAssets(const std::vector<Ref<PHAsset>>& assets) {
  selectedAssets_ = assets;
  selectedModels.clear();
  selectedAssetIds.clear();
  auto manager = ZVTZImageManager::manager();
  for (const auto& asset : assets) {
    auto model = ZVTZAssetModel::modelWithAsset_type(asset, manager->getAssetType(asset));
    model->isSelected = true;
    addSelectedModel(model);
  }
}

// Appends to both lists together, so the id at an index belongs to the model at the same index. It
// neither looks for duplicates nor sets isSelected; the caller does that.
void ZVTZImagePickerController::addSelectedModel(const Ref<ZVTZAssetModel>& model) {
  if (model == nullptr) return;
  selectedModels.push_back(model);
  selectedAssetIds.push_back(ZVTZImageManager::manager()->getAssetIdentifier(model->asset));
}

// Matches by object identity, so a second model made for the same asset is not found and nothing
// changes.
void ZVTZImagePickerController::removeSelectedModel(const Ref<ZVTZAssetModel>& model) {
  auto found = std::find(selectedModels.begin(), selectedModels.end(), model);
  if (found == selectedModels.end()) return;
  // The id goes first because its index is computed from the iterator, which erasing from
  // selectedModels invalidates.
  selectedAssetIds.erase(selectedAssetIds.begin() + (found - selectedModels.begin()));
  selectedModels.erase(found);
}

// Builds the overlay once for later reuse. The hint text is copied here, so changing
// processHintStr afterwards does not alter an overlay that already exists.
void ZVTZImagePickerController::buildProgressHUD() {
  progressHUD_ = UIButton::buttonWithType(UIButtonTypeCustom);
  progressHUD_->setBackgroundColor(UIColor::clearColor());
  hudContainer_ = objc_new<UIView>();
  hudContainer_->layer()->setCornerRadius(8);
  hudContainer_->setClipsToBounds(true);
  hudContainer_->setBackgroundColor(UIColor::darkGrayColor());
  hudContainer_->setAlpha(0.7);
  hudIndicatorView_ = objc_new<UIActivityIndicatorView>()->initWithActivityIndicatorStyle(
      UIActivityIndicatorViewStyleWhite);
  hudLabel_ = objc_new<UILabel>();
  hudLabel_->setText(processHintStr);
  hudLabel_->setTextAlignment(NSTextAlignmentCenter);
  hudLabel_->setFont(UIFont::systemFontOfSize(15));
  hudLabel_->setTextColor(UIColor::whiteColor());
  hudContainer_->addSubview(hudLabel_);
  hudContainer_->addSubview(hudIndicatorView_);
  progressHUD_->addSubview(hudContainer_);
  // The view's own layout pass may have run before these views existed, so their frames are set
  // right away.
  viewDidLayoutSubviews();
}

void ZVTZImagePickerController::showProgressHUD() {
  showProgressHUD_(true);
}

// The time-out the device schedules does nothing, so none is scheduled here.
void ZVTZImagePickerController::showProgressHUD_(bool) {
  if (progressHUD_ == nullptr) buildProgressHUD();
  hudIndicatorView_->startAnimating();
  // Without a key window the overlay is attached to nothing, and isProgressHUDShown keeps
  // answering false.
  if (auto window = UIApplication::sharedApplication()->keyWindow()) {
    window->addSubview(progressHUD_);
  }
}

void ZVTZImagePickerController::hideProgressHUD() {
  if (progressHUD_ == nullptr) return;
  hudIndicatorView_->stopAnimating();
  progressHUD_->removeFromSuperview();
}

// Derived from the view hierarchy instead of a separate flag, so it stays correct however the
// overlay was removed.
bool ZVTZImagePickerController::isProgressHUDShown() const {
  return progressHUD_ != nullptr && progressHUD_->superview() != nullptr;
}

// Centres the 120 by 90 box in the picker's view: in 375 by 667 its origin is (127.5, 288.5). The
// spinner sits at x 45, which is (120 - 30) / 2. Until the overlay is built there is nothing to
// lay out.
void ZVTZImagePickerController::viewDidLayoutSubviews() {
  if (hudContainer_ == nullptr) return;
  const CGSize size = view()->bounds().size;
  hudContainer_->setFrame({{(size.width - 120) / 2, (size.height - 90) / 2}, {120, 90}});
  hudIndicatorView_->setFrame({{45, 15}, {30, 30}});
  hudLabel_->setFrame({{0, 40}, {120, 50}});
}

// Returns the alert so that the caller can close it early through hideAlertView.
Ref<UIAlertController> ZVTZImagePickerController::showAlertWithTitle(const std::string& title) {
  auto alert = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      title, "", UIAlertControllerStyleAlert);
  alert->addAction(UIAlertAction::actionWithTitle_style_handler(
      Texts::zvtz_localizedStringForKey("OK"), UIAlertActionStyleDefault, nullptr));
  presentViewController_animated_completion(alert, true, nullptr);
  return alert;
}

// An alert that the user has already closed has no presenting controller, so it is not dismissed a
// second time.
void ZVTZImagePickerController::hideAlertView(const Ref<UIAlertController>& alert) {
  if (alert != nullptr && alert->presentingViewController() != nullptr) {
    alert->dismissViewControllerAnimated_completion(true, nullptr);
  }
}

// With autoDismiss off, the delegate is told at once and closing the picker is left to it.
// Otherwise the delegate hears of the cancel only after the dismissal has finished.
void ZVTZImagePickerController::cancelButtonClick() {
  if (!autoDismiss) {
    callDelegateMethod();
    return;
  }
  auto me = std::static_pointer_cast<ZVTZImagePickerController>(shared_from_this());
  // The strong capture keeps the picker alive until the completion has run, even if the dismissal
  // releases the last other reference.
  dismissViewControllerAnimated_completion(true, [me] { me->callDelegateMethod(); });
}

void ZVTZImagePickerController::callDelegateMethod() {
  UIDelegateTell(pickerDelegate(),
                 "tz_imagePickerControllerDidCancel:", Ref<NSObject>(shared_from_this()));
}

void ZVTZImagePickerController::settingBtnClick() {
  UIApplication::sharedApplication()->openURL(kOpenSettingsURL);
}

// A null colour means the current theme colour. The picture is drawn now and does not follow later
// colour changes.
Ref<UIImage> ZVTZImagePickerController::createImageWithColor_size_radius(const Ref<UIColor>& color,
                                                                         CGSize size,
                                                                         double radius) {
  return Texts::roundedImage(color != nullptr ? color : iconThemeColor_, size, radius);
}

// Pushes a page and then sends the appearance messages itself: first to the page being covered,
// then to the new one. The covered page has to be read before the push, while it is still on top.
void ZVTZImagePickerController::pushViewController_animated(const Ref<UIViewController>& controller,
                                                            bool animated) {
  if (controller == nullptr) return;
  controller->setAutomaticallyAdjustsScrollViewInsets(false);
  auto below = topViewController();
  UINavigationController::pushViewController_animated(controller, animated);
  // If the base class did not put the page on top, no appearance message is sent.
  if (topViewController() != controller) return;
  if (below != nullptr) sendViewWillDisappear(below, animated);
  sendViewWillAppear(controller, animated);
}

// Opens the editor on the model's edited picture when there is one, and otherwise loads the
// original bytes first. The picker is held weakly, so if it goes away during loading the editor is
// not opened.
void ZVTZImagePickerController::pushEditor_forModel_original(
    const Ref<LFPhotoEditingController>& editor, const Ref<ZVTZAssetModel>& model, bool original) {
  if (editor == nullptr || model == nullptr) return;
  WeakRef<ZVTZImagePickerController> weak =
      std::static_pointer_cast<ZVTZImagePickerController>(shared_from_this());
  auto open = [weak, editor, original](const Ref<UIImage>& image) {
    auto picker = weak.lock();
    if (picker == nullptr || image == nullptr) return;
    editor->setEditImage(image);
    // With original set, the picture being opened is also kept in the manager, whichever of the
    // two sources it came from.
    if (original) ZVTZImageManager::manager()->originalEditImage = image;
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    picker->pushViewController_animated(editor, false);
  };
  if (model->editedImage != nullptr) return open(model->editedImage);
  ZVTZImageManager::manager()->getOriginalPhotoDataWithAsset_completion(
      model->asset, [open](ImageBytes data, ZVTZImageManager::Json, bool) {
        Ref<UIImage> image = UIImage::imageWithData(std::move(data));
        // Pushing a page is UIKit work and belongs on the main queue. Bytes that give no image end
        // in the null check inside open.
        dispatch_async(dispatch_get_main_queue(), [open, image] { open(image); });
      });
}

// The root page cannot be popped: with fewer than two pages the answer is null and no message is
// sent. The leaving page is told before the pop and the uncovered one after it, because
// topViewController names a different page at each point.
Ref<UIViewController> ZVTZImagePickerController::popViewControllerAnimated(bool animated) {
  if (viewControllers().size() < 2) return nullptr;
  sendViewWillDisappear(topViewController(), animated);
  Ref<UIViewController> popped = UINavigationController::popViewControllerAnimated(animated);
  sendViewWillAppear(topViewController(), animated);
  return popped;
}

// The back button goes through popViewControllerAnimated so that the pages get their appearance
// messages. Answering false stops the bar from popping its item itself, as the pop has been
// handled here.
bool ZVTZImagePickerController::navigationBar_shouldPopItem(Ref<UINavigationBar>,
                                                            Ref<UINavigationItem>) {
  popViewControllerAnimated(true);
  return false;
}

// The overlay hangs in the key window and not in the picker's view, so it would stay on screen if
// it were not removed here.
void ZVTZImagePickerController::viewWillDisappear(bool) {
  hideProgressHUD();
}

void ZVTZImagePickerController::sendViewWillAppear(const Ref<UIViewController>& page,
                                                   bool animated) {
  UIDelegateTell(page, "viewWillAppear:", animated);
}

void ZVTZImagePickerController::sendViewWillDisappear(const Ref<UIViewController>& page,
                                                      bool animated) {
  UIDelegateTell(page, "viewWillDisappear:", animated);
}
