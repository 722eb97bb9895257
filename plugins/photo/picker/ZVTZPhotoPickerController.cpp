/*
 * Runs the grid page of a photo picker. It loads an album on a background queue, comes back to the
 * main queue to fill the grid, and adds a camera or add cell where the settings call for one. The
 * selection lives in the navigation controller that holds the page, so taps, captures and album
 * changes update it there and then refresh the cells and the bottom bar. The done action requests
 * a picture for each selected asset, waits until the last request has ended and then tells the
 * picker's delegate. The views are built only after the first load returns, so many methods test
 * for null views.
 */
#include "plugins/photo/picker/ZVTZPhotoPickerController.h"

#include <algorithm>
#include <cmath>

#include "host/ZVLocalizable.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/AVCaptureDevice.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDelegateSend.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIImagePickerMediaInfo.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "plugins/photo/editor/ZVPhotoSizeEditController.h"
#include "plugins/photo/picker/ZVTZAddCollectionViewCell.h"
#include "plugins/photo/picker/ZVTZAlbumCell.h"
#include "plugins/photo/picker/ZVTZAssetCameraCell.h"
#include "plugins/photo/picker/ZVTZCommonTools.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerController.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"
#include "plugins/photo/picker/ZVTZVideoPlayerController.h"

// Ties the C++ methods to the selector strings by which the runtime finds them. A string has to
// match the selector that is sent character for character, with one colon for each argument:
// "collectionView:didSelectItemAtIndexPath:" takes two, "doneButtonClick" takes none. Renaming a
// C++ method is harmless; changing its string makes the callback unreachable.
OBJC_IMPLEMENT(ZVTZPhotoPickerController) {
  using S = ZVTZPhotoPickerController;
  builder.method<&S::viewWillAppear>("viewWillAppear:")
      .method<&S::viewWillDisappear>("viewWillDisappear:")
      .method<&S::collectionView_numberOfItemsInSection>("collectionView:numberOfItemsInSection:")
      .method<&S::collectionView_cellForItemAtIndexPath>("collectionView:cellForItemAtIndexPath:")
      .method<&S::collectionView_didSelectItemAtIndexPath>(
          "collectionView:didSelectItemAtIndexPath:")
      .method<&S::doneButtonClick>("doneButtonClick")
      .method<&S::previewButtonClick>("previewButtonClick")
      .method<&S::originalPhotoButtonClick>("originalPhotoButtonClick")
      .method<&S::navLeftBarButtonClick>("navLeftBarButtonClick")
      .method<&S::alertView_clickedButtonAtIndex>("alertView:clickedButtonAtIndex:")
      .method<&S::imagePickerController_didFinishPickingMediaWithInfo>(
          "imagePickerController:didFinishPickingMediaWithInfo:")
      .method<&S::imagePickerControllerDidCancel>("imagePickerControllerDidCancel:")
      .method<&S::tableView_numberOfRowsInSection>("tableView:numberOfRowsInSection:")
      .method<&S::tableView_cellForRowAtIndexPath>("tableView:cellForRowAtIndexPath:")
      .method<&S::tableView_didSelectRowAtIndexPath>("tableView:didSelectRowAtIndexPath:");
}

namespace {

using Texts = ZVTZImagePickerResources;
using Json = nlohmann::ordered_json;

// The identifiers are used both to register a cell class and to dequeue it, so both places have to
// go through these constants. A dequeue with an unregistered identifier has no class to build
// from.
constexpr const char* kAssetCellIdentifier = "ZVTZAssetCell";
constexpr const char* kCameraCellIdentifier = "ZVTZAssetCameraCell";
constexpr const char* kAddCellIdentifier = "ZVTZAddCollectionViewCell";
constexpr const char* kOpenSettingsURL = "app-settings:";
constexpr const char* kAlbumCellIdentifier = "ZVTZAlbumCell";
// The gap in points, used for the grid's inset, the spacing between cells and the cell side worked
// out in viewDidLayoutSubviews. The three have to agree or a row no longer fills the width
// exactly.
constexpr double kMargin = 5;
// The close glyph when the host's icon font is missing: plain text in the system font.
constexpr const char* kCloseGlyph = "\u2715";

// Takes the colour channels on a 0 to 255 scale but alpha on a 0 to 1 scale. For example, rgb(3,
// 184, 89) passes about 0.012, 0.722 and 0.349, with alpha 1.
Ref<UIColor> rgb(double red, double green, double blue, double alpha = 1) {
  return UIColor::colorWithRed_green_blue_alpha(red / 255, green / 255, blue / 255, alpha);
}

// Measures in a box of a million points each way, so that the text does not wrap and the result is
// the width of a single line.
double textWidth(const std::string& text, double fontSize) {
  return Texts::tz_calculateSizeWithAttributes_maxSize(text, UIFont::systemFontOfSize(fontSize),
                                                       {1e6, 1e6})
      .width;
}

// A missing key and a value that is not a string both give an empty string. The capture callback
// relies on this: an empty media type equals neither of the two types it accepts, so it stops
// there.
std::string stringOf(const Json& json, const char* key) {
  auto found = json.find(key);
  return found != json.end() && found->is_string() ? found->get<std::string>() : "";
}

// Fills in one placeholder only. The tokens are tried in the order of the list, not in their order
// in the text, and the first one found is replaced once. "Select a minimum of %zd photos" with "2"
// becomes "Select a minimum of 2 photos"; a pattern without a token comes back unchanged.
std::string format(const std::string& pattern, const std::string& value) {
  std::string text = pattern;
  for (const char* token : {"%zd", "%@", "%lu"}) {
    if (auto at = text.find(token); at != std::string::npos) {
      return text.replace(at, std::char_traits<char>::length(token), value);
    }
  }
  return text;
}

// One selected photo's fetch in the done flow: it ends filled or failed, never pending.
struct Slot {
  // Once this is set, further pictures delivered for the same slot are ignored.
  bool ended = false;
  // The picture and its asset count only as a pair: a slot that lacks either one is left out of
  // the result.
  Ref<UIImage> photo;
  Ref<PHAsset> asset;
  // Stays a JSON null until a picture arrives; the handover puts an empty object in place of
  // anything that is not an object.
  Json info;
};

// The done flow's shared state. Every slot ends (a photo, or a failure: no picture, a failed
// save, a download error); when the last one ends the successes go on in selection order, so
// the flow never stalls with the box or the iCloud alert up.
struct DoneFlowState {
  // Slot i belongs to the i-th selected model. The vector gets its full size before the first
  // request goes out, so requests may end in any order without changing the order of the result.
  std::vector<Slot> slots;
  // False from the moment the iCloud alert goes up until a download reports full progress or an
  // error. While it is false nothing is handed over.
  bool noAlertPending = true;
  // Kept so that the handover can take the alert down. The progress handler shows an alert only
  // while this is null, so one flow shows at most one, however many photos are downloading.
  Ref<UIAlertController> alert;
  // Set just before the result is built, so that a later ending cannot report the same selection
  // twice.
  bool handedOver = false;

  // Would be true for an empty vector too, but the done flow returns on an empty selection before
  // it creates this state.
  bool allEnded() const {
    return std::ranges::all_of(slots, [](const Slot& slot) { return slot.ended; });
  }
};

}  // namespace

// Adds at most one item to the models, even with both flags set: 10 models give 10 items with
// neither flag and 11 otherwise. The grid's count and itemAt have to be changed together, since
// itemAt decides what each of these positions shows.
long ZVTZPhotoPickerController::itemCount(long models, bool camera, bool limited) {
  return models + (camera || limited ? 1 : 0);
}

// Maps a grid position to what it shows. With 3 models, a camera and no limited access, descending
// order gives the camera at item 0 and models 0 to 2 at items 1 to 3; ascending order gives models
// 0 to 2 at items 0 to 2 and the camera at item 3.
ZVTZPhotoPickerController::Item ZVTZPhotoPickerController::itemAt(long item, long models,
                                                                  bool camera, bool limited,
                                                                  bool ascending) {
  // Tested before the camera, so under limited access the position just after the model count goes
  // to the add cell in either sort order.
  if (limited && item == models) return {ItemKind::add, -1};
  if (camera && ((!ascending && item == 0) || (ascending && item >= models))) {
    return {ItemKind::camera, -1};
  }
  // In descending order the camera takes the first position, which moves the models back by one:
  // item 5 shows model 4.
  const long index = !ascending && camera ? item - 1 : item;
  // Ensures that an asset item carries an index inside the model list. Callers depend on it and
  // index the list without a test of their own, as long as they pass its current size.
  if (index < 0 || index >= models) return {ItemKind::add, -1};
  return {ItemKind::asset, index};
}

// Needs the page to be owned by a shared reference already, so it cannot be used from a
// constructor.
Ref<ZVTZPhotoPickerController> ZVTZPhotoPickerController::me() {
  return std::static_pointer_cast<ZVTZPhotoPickerController>(shared_from_this());
}

// Null while the page is in no navigation controller, or in one of another class. The lookup is
// repeated on each use instead of being stored, which is why most methods begin by testing it.
Ref<ZVTZImagePickerController> ZVTZPhotoPickerController::picker() const {
  return std::dynamic_pointer_cast<ZVTZImagePickerController>(navigationController());
}

// Both sides must be above zero. In this mode a tap on an asset opens the crop editor and the
// bottom bar is kept off the page.
bool ZVTZPhotoPickerController::isCropMode() const {
  auto option = ZVTZImageManager::manager()->option;
  return option != nullptr && option->cropWidth > 0 && option->cropHeight > 0;
}

// Sets up the title, the album list and the colours. The settings come from the picker, so without
// one only the first-appearance flag and the library status are set. The grid itself is not built
// here: viewWillAppear starts its load and initSubviews creates it when the load returns.
void ZVTZPhotoPickerController::viewDidLoad() {
  isFirstAppear = true;
  const bool limitedKnown = UIDeviceSettings::current().majorSystemVersion() >= 14;
  status = limitedKnown ? PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevelReadWrite)
                        : ZVTZImageManager::authorizationStatus();
  auto picker = this->picker();
  if (picker == nullptr) return;
  isSelectOriginalPhoto = picker->isSelectOriginalPhoto;
  shouldScrollToBottom = true;
  setTitle(model != nullptr ? model->name() : "");
  titleView_ = objc_new<VQTZPhotoTitleView>();
  titleView_->updateTitleView_style(model != nullptr ? model->name() : "", 0);
  // The page owns the title view and the adapter, and they own these callbacks. A strong reference
  // to the page inside them would form a cycle that keeps all of them alive.
  WeakRef<ZVTZPhotoPickerController> weak = me();
  titleView_->tapCallback = [weak](long) {
    if (auto page = weak.lock()) page->clickTitleView();
  };
  navigationItem()->setTitleView(titleView_);
  // Creates the three list views through their getters and puts them in the hidden state from
  // which the first title tap starts.
  hideAlbumTableView();
  // With false, the albums that are found fill the list without touching the grid, whose own load
  // follows when the page appears.
  loadLocalAssets(false);
  if (limitedKnown) {
    adapter = objc_new<iOS14GalleryAdapter>();
    adapter->changeBlock = [weak](Ref<NSObject>) {
      // The change is handled on the main queue because it updates the page's fields and views.
      // The adapter's status is read there, when the block runs, not when the change was reported.
      dispatch_async(dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        if (page == nullptr || page->adapter == nullptr || page->adapter->status != 4) return;
        page->status = 4;
        // With true, the shown album is looked up again and the selection is cleared of photos
        // that can no longer be found.
        page->loadLocalAssets(true);
      });
    };
    adapter->adapatar();
  }
  if (picker->navLeftBarButtonSettingBlock) {
    // The close button laid over the bar takes the place of the standard back button, so the two
    // must not show together.
    navigationItem()->setHidesBackButton(true);
    setupCustomCloseButton();
  }
  applyColours();
}

void ZVTZPhotoPickerController::viewWillAppear(bool) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  loadViewIfNeeded();
  // The button is taken away each time the page disappears, so it has to be made again on each
  // appearance. If it is still there, the call only moves it into place.
  if (picker->navLeftBarButtonSettingBlock) setupCustomCloseButton();
  // The opener sets the picker's options right after creating it, in the same turn; the
  // device loads the page only once the presented picker appears, so the first load waits
  // for the next turn.
  if (!modelsLoaded) {
    // Set before the block is queued, not when it runs, so that a second appearance in between
    // does not queue a second load.
    modelsLoaded = true;
    WeakRef<ZVTZPhotoPickerController> weak = me();
    dispatch_async(dispatch_get_main_queue(), [weak] {
      if (auto page = weak.lock()) page->fetchAssetModels();
    });
  }
  // The full-size choice travels between pages in the picker: each appearance reads it back, as
  // another page may have changed it, and viewWillDisappear writes this page's value.
  isSelectOriginalPhoto = picker->isSelectOriginalPhoto;
  if (originalPhotoButton_ != nullptr) originalPhotoButton_->setSelected(isSelectOriginalPhoto);
}

void ZVTZPhotoPickerController::viewWillDisappear(bool) {
  if (auto picker = this->picker()) picker->isSelectOriginalPhoto = isSelectOriginalPhoto;
  // The button sits in the navigation controller's view, not in this page's, so it would stay on
  // top of the next page if it were left there.
  removeCustomCloseButton();
}

// Reads the picker's settings into locals on the main queue, fetches on a background queue with
// those copies, then stores the result and builds the views back on the main queue. If the page
// has gone by then, the result is dropped.
void ZVTZPhotoPickerController::fetchAssetModels() {
  auto picker = this->picker();
  if (picker == nullptr || model == nullptr) return;
  // Shown only when the album has no models yet and the user has to wait; initSubviews takes it
  // down.
  if (isFirstAppear && !model->hasModels) picker->showProgressHUD();
  modelsLoaded = true;
  // The camera cell appears only in the camera roll, and only if some medium may be both captured
  // and picked. With taking video allowed but picking video not, and taking pictures off, there is
  // no cell.
  showTakePhotoBtn =
      model->isCameraRoll && ((picker->allowTakePicture && picker->allowPickingImage()) ||
                              (picker->allowTakeVideo && picker->allowPickingVideo()));
  WeakRef<ZVTZPhotoPickerController> weak = me();
  const bool ascending = picker->sortAscendingByModificationDate();
  // In descending order the first load asks for the camera roll afresh; other loads use the fetch
  // result the album already holds.
  const bool refetchCameraRoll = !ascending && isFirstAppear && model->isCameraRoll;
  const bool video = picker->allowPickingVideo();
  const bool image = picker->allowPickingImage();
  auto album = model;
  // The callbacks inside write to `shown` and `found` by reference, and the next step copies both
  // into the block for the main queue. This works only while the manager calls back before it
  // returns; with a later callback the locals would be gone.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [=] {
    auto manager = ZVTZImageManager::manager();
    Ref<ZVTZAlbumModel> shown = album;
    std::vector<Ref<ZVTZAssetModel>> found;
    if (refetchCameraRoll) {
      manager->getCameraRollAlbum_allowPickingImage_needFetchAssets_completion(
          video, image, true, [&](Ref<ZVTZAlbumModel> roll) {
            // Without a camera roll the page keeps the album it had and shows no models.
            if (roll == nullptr) return;
            shown = roll;
            found = roll->models;
          });
    } else {
      manager->getAssetsFromFetchResult_completion(
          album->result, [&](std::vector<Ref<ZVTZAssetModel>> list) { found = std::move(list); });
    }
    dispatch_async(dispatch_get_main_queue(), [weak, shown, found] {
      auto me = weak.lock();
      if (me == nullptr) return;
      me->model = shown;
      me->models = found;
      me->initSubviews();
    });
  });
}

// The order matters. The models are marked before any cell is configured from them, and the grid
// and the bar exist before the layout call, which returns early without a grid. The grid stays
// hidden until scrollCollectionViewToBottom has moved it, so that the jump is not seen.
void ZVTZPhotoPickerController::initSubviews() {
  if (auto picker = this->picker()) picker->hideProgressHUD();
  checkSelectedModels();
  configCollectionView();
  collectionView_->setHidden(true);
  configBottomToolBar();
  viewDidLayoutSubviews();
  scrollCollectionViewToBottom();
}

// Compares assets, not model pointers: a fresh fetch yields new model objects for the same photos,
// and those would not be found in the selection by address. It also clears the mark on models that
// are no longer selected.
void ZVTZPhotoPickerController::checkSelectedModels() {
  auto picker = this->picker();
  if (picker == nullptr) return;
  auto manager = ZVTZImageManager::manager();
  std::vector<Ref<PHAsset>> selected;
  for (const auto& each : picker->selectedModels) selected.push_back(each->asset);
  for (const auto& each : models) {
    each->isSelected = manager->isAssetsArray_containAsset(selected, each->asset);
  }
}

// Every selected model is tested, the one after a removed one included.
void ZVTZPhotoPickerController::cleanIsNotExistImage() {
  auto picker = this->picker();
  if (picker == nullptr) return;
  // A copy, because removing a model changes the picker's own list while this loop is running.
  const auto selected = picker->selectedModels;
  for (const auto& each : selected) {
    // A model without an asset cannot be looked up, so it stays selected.
    if (each->asset == nullptr) continue;
    const std::string& id = each->asset->localIdentifier();
    // An empty identifier counts as gone without asking the library.
    const bool exists =
        !id.empty() && PHAsset::fetchAssetsWithLocalIdentifiers_options({id}, nullptr)->count() > 0;
    if (!exists) picker->removeSelectedModel(each);
  }
}

// Does nothing once the grid exists, so initSubviews may run again after another load. The frame
// given here is provisional; viewDidLayoutSubviews sets the real one along with the cell size.
void ZVTZPhotoPickerController::configCollectionView() {
  if (collectionView_ != nullptr) return;
  layout_ = objc_new<UICollectionViewFlowLayout>();
  collectionView_ = std::static_pointer_cast<ZVTZCollectionView>(
      objc_new<ZVTZCollectionView>()->initWithFrame_collectionViewLayout(view()->bounds(),
                                                                         layout_));
  collectionView_->setDataSource(shared_from_this());
  collectionView_->setDelegate(shared_from_this());
  collectionView_->setAlwaysBounceHorizontal(false);
  collectionView_->setContentInset({kMargin, kMargin, kMargin, kMargin});
  view()->addSubview(collectionView_);
  collectionView_->registerClass_forCellWithReuseIdentifier(ZVTZAssetCell::class_(),
                                                            kAssetCellIdentifier);
  collectionView_->registerClass_forCellWithReuseIdentifier(ZVTZAssetCameraCell::class_(),
                                                            kCameraCellIdentifier);
  if (isLimited()) {
    collectionView_->registerClass_forCellWithReuseIdentifier(ZVTZAddCollectionViewCell::class_(),
                                                              kAddCellIdentifier);
  }
  applyColours();
}

// The stand-in's navigation controller lays every page under its bar, which sits below the
// safe area's top: the grid starts where the opaque bar ends.
double ZVTZPhotoPickerController::contentTop() {
  // A hidden bar covers nothing, so the content then starts at the page's very top.
  auto navigation = navigationController();
  if (navigation == nullptr || navigation->isNavigationBarHidden()) return 0;
  return navigation->view()->safeAreaInsets().top + UINavigationBar::kHeight;
}

double ZVTZPhotoPickerController::toolBarHeight() const {
  // Gives 50 or 84 points, and 120 or 154 under limited access. The extra 70 points lie above the
  // buttons, whose row moves down by the same amount in viewDidLayoutSubviews; change both
  // together.
  return (ZVTZCommonTools::tz_isIPhoneX() ? 84 : 50) + (isLimited() ? 70 : 0);
}

// Can be called by the system before the first load has returned, so each group of views is tested
// before use. The close button is handled first because it does not depend on the grid.
void ZVTZPhotoPickerController::viewDidLayoutSubviews() {
  layoutCustomCloseButton();
  auto picker = this->picker();
  if (picker == nullptr || collectionView_ == nullptr) return;
  const CGSize size = view()->bounds().size;
  const double barHeight = toolBarHeight();
  // The picker's bar is opaque: the grid starts under it.
  const double top = contentTop();
  // A page 800 points high with a top of 90 and a bar of 84 leaves 626 for the grid. Without the
  // select button there is no bar, and in crop mode it is not shown, so the grid then gets all
  // 710.
  double height = size.height - top - (picker->showSelectBtn() ? barHeight : 0);
  if (isCropMode()) height = size.height - top;
  collectionView_->setFrame({{0, top}, {size.width, height}});
  // A column count of zero or less is treated as one, which keeps the division below from dividing
  // by zero.
  const long columns = std::max(columnNumber, 1L);
  // One gap on each side of every column: at a width of 375 with 4 columns there are 5 gaps, so
  // the side is (375 - 25) / 4 = 87.5.
  const double side = (size.width - (columns + 1) * kMargin) / columns;
  layout_->setItemSize({side, side});
  layout_->setMinimumInteritemSpacing(kMargin);
  layout_->setMinimumLineSpacing(kMargin);
  collectionView_->setCollectionViewLayout(layout_);
  // Counts rows: one step is a cell side plus one gap, so 3 moves the grid down by 3 * (87.5 + 5)
  // = 277.5 points in the example above.
  if (offsetItemCount > 0) {
    collectionView_->setContentOffset({0, offsetItemCount * (side + kMargin)});
  }
  // Reloading lays out the grid's cells only, never this page again.
  collectionView_->reloadData();
  if (bottomToolBar_ == nullptr) return;
  bottomToolBar_->setFrame({{0, size.height - barHeight}, {size.width, barHeight}});
  // A width of zero makes the button vanish without removing it. Its frame is still needed,
  // because the done button is lined up with its vertical centre.
  const double previewWidth = picker->allowPreview && picker->showSelectBtn()
                                  ? textWidth(picker->previewBtnTitleStr, 16) + 2
                                  : 0;
  // 73 is the usual 3 plus the 70 points that toolBarHeight adds under limited access.
  const double rowY = isLimited() ? 73 : 3;
  previewButton_->setFrame({{10, rowY}, {previewWidth, 44}});
  const double centerY = rowY + 22;
  if (originalPhotoButton_ != nullptr) {
    const double w = textWidth(picker->fullImageBtnTitleStr, 13) + 56;
    originalPhotoButton_->setFrame({{size.width / 2 - w / 2, centerY - 25}, {w, 50}});
    // Dimmed when the manager allows original pictures only; originalPhotoButtonClick ignores taps
    // in that state.
    originalPhotoButton_->setAlpha(ZVTZImageManager::manager()->originImageOnly ? 0.4 : 1);
  }
  // Has to follow the preview button's frame, from which it works out the position of the done
  // button.
  refreshBottomToolBarStatus();
  divideLine_->setFrame({{0, 0}, {size.width, 1}});
}

// Builds the bar once, and not at all when the picker shows no select button. The other methods
// therefore test the bar or the done button before they use any of its parts.
void ZVTZPhotoPickerController::configBottomToolBar() {
  auto picker = this->picker();
  if (picker == nullptr || !picker->showSelectBtn() || bottomToolBar_ != nullptr) return;
  bottomToolBar_ = objc_new<UIView>();
  auto weak = WeakRef<ZVTZPhotoPickerController>(me());
  // Turns a method of this page into a control handler. The page owns the buttons, so the handler
  // holds it weakly and does nothing once the page is gone.
  auto on = [weak](void (ZVTZPhotoPickerController::*action)()) {
    return [weak, action](const Ref<UIControl>&, UIControlEvents) {
      if (auto page = weak.lock()) ((*page).*action)();
    };
  };
  previewButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  previewButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  previewButton_->setTitle_forState(picker->previewBtnTitleStr, UIControlStateNormal);
  previewButton_->setTitle_forState(picker->previewBtnTitleStr, UIControlStateDisabled);
  previewButton_->addHandler_forControlEvents(on(&ZVTZPhotoPickerController::previewButtonClick),
                                              UIControlEventTouchUpInside);
  // When the choice is off the button stays null, and layout, colours and taps each test for that.
  if (picker->allowPickingOriginalPhoto) {
    originalPhotoButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    originalPhotoButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    originalPhotoButton_->setTitle_forState(picker->fullImageBtnTitleStr, UIControlStateNormal);
    originalPhotoButton_->setTitle_forState(picker->fullImageBtnTitleStr, UIControlStateSelected);
    originalPhotoButton_->setImage_forState(Texts::imageNamedFromMyBundle("new_origin_unselected"),
                                            UIControlStateNormal);
    originalPhotoButton_->setImage_forState(Texts::imageNamedFromMyBundle("new_origin_selected"),
                                            UIControlStateSelected);
    originalPhotoButton_->setSelected(isSelectOriginalPhoto);
    originalPhotoButton_->addHandler_forControlEvents(
        on(&ZVTZPhotoPickerController::originalPhotoButtonClick), UIControlEventTouchUpInside);
  }
  doneButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  doneButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
  doneButton_->layer()->setCornerRadius(5);
  doneButton_->addHandler_forControlEvents(on(&ZVTZPhotoPickerController::doneButtonClick),
                                           UIControlEventTouchUpInside);
  divideLine_ = objc_new<UIView>();
  bottomToolBar_->addSubview(divideLine_);
  bottomToolBar_->addSubview(previewButton_);
  bottomToolBar_->addSubview(doneButton_);
  if (originalPhotoButton_ != nullptr) bottomToolBar_->addSubview(originalPhotoButton_);
  // In crop mode the bar is created but never joins the page, so code that updates its buttons
  // works in both modes.
  if (isCropMode()) {
    bottomToolBar_->setHidden(true);
  } else {
    view()->addSubview(bottomToolBar_);
  }
  // Colours can be set only once all parts of the bar exist; the earlier calls to applyColours
  // found no bar and returned.
  applyColours();
  refreshBottomToolBarStatus();
}

// Brings the bar in line with the picker's selection, and has to be called after each change to
// it. Preview needs at least one selected item, even when the picker keeps the done button
// enabled.
void ZVTZPhotoPickerController::refreshBottomToolBarStatus() {
  auto picker = this->picker();
  if (picker == nullptr || doneButton_ == nullptr) return;
  const auto count = picker->selectedModels.size();
  const bool enabled = count > 0 || picker->alwaysEnableDoneBtn;
  previewButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  previewButton_->setEnabled(count > 0);
  doneButton_->setEnabled(enabled);
  // A title set on the page is used as it stands; the picker's own title gets the count. With two
  // selected, "Done" becomes "Done(2)", and with an empty selection but an always enabled button
  // it becomes "Done(0)".
  std::string title = !doneButtonTitle.empty() ? doneButtonTitle : picker->doneBtnTitleStr;
  if (enabled && doneButtonTitle.empty()) title += "(" + std::to_string(count) + ")";
  doneButton_->setTitle_forState(title, UIControlStateNormal);
  doneButton_->setTitle_forState(title, UIControlStateDisabled);
  doneButton_->setBackgroundColor(enabled ? rgb(3, 184, 89) : rgb(72, 72, 72));
  doneButton_->setTitleColor_forState(enabled ? UIColor::whiteColor() : rgb(40, 40, 40),
                                      UIControlStateNormal);
  doneButton_->setTitleColor_forState(rgb(40, 40, 40), UIControlStateDisabled);
  const double width = enabled ? 80 : 60;
  // Centres the 34 point button on the preview button. With that at y 3 and 44 high the centre is
  // 25, so the button starts at y 8; on a page 375 wide an enabled button starts at x 375 - 80 -
  // 12 = 283.
  const CGRect preview = previewButton_->frame();
  const double centerY = preview.origin.y + preview.size.height / 2;
  doneButton_->setFrame({{view()->bounds().size.width - width - 12, centerY - 17}, {width, 34}});
}

// Called when the page loads and again after the grid and the bar are made, so it colours whatever
// exists so far. The divider and the preview button need no test of their own: they are created
// together with the bar.
void ZVTZPhotoPickerController::applyColours() {
  view()->setBackgroundColor(UIColor::blackColor());
  if (collectionView_ != nullptr) collectionView_->setBackgroundColor(UIColor::blackColor());
  if (bottomToolBar_ == nullptr) return;
  bottomToolBar_->setBackgroundColor(rgb(34, 34, 34, 0.9));
  divideLine_->setBackgroundColor(rgb(34, 34, 34, 0.9));
  previewButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  previewButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateDisabled);
  if (originalPhotoButton_ != nullptr) {
    originalPhotoButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    originalPhotoButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateSelected);
  }
}

void ZVTZPhotoPickerController::setupCustomCloseButton() {
  // At most one button exists at a time; a repeated call only puts it back in position.
  if (customCloseButtonView_ != nullptr) {
    layoutCustomCloseButton();
    return;
  }
  auto navigation = navigationController();
  if (navigation == nullptr) return;
  auto button = objc_new<UIControl>();
  button->setFrame({{0, 0}, {44, 44}});
  button->setBackgroundColor(UIColor::clearColor());
  button->setAccessibilityLabel("关闭");
  WeakRef<ZVTZPhotoPickerController> weak = me();
  button->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (auto page = weak.lock()) page->navLeftBarButtonClick();
      },
      UIControlEventTouchUpInside);
  auto label = objc_new<UILabel>();
  label->setFrame(button->bounds());
  label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setTextColor(UIColor::whiteColor());
  label->setBackgroundColor(UIColor::clearColor());
  // The label covers the whole button, so it must not take the touches meant for it.
  label->setUserInteractionEnabled(false);
  label->setFont(UIFont::systemFontOfSize(26));
  label->setText(kCloseGlyph);
  button->addSubview(label);
  customCloseButtonView_ = button;
  // Added to the navigation controller's view so that it can lie over the bar, which is outside
  // this page's own view.
  navigation->view()->addSubview(button);
  layoutCustomCloseButton();
}

void ZVTZPhotoPickerController::layoutCustomCloseButton() {
  auto navigation = navigationController();
  if (customCloseButtonView_ == nullptr || navigation == nullptr) return;
  auto bar = navigation->navigationBar();
  CGRect frame = bar->frame();
  // The bar's frame is in its parent's coordinates, while the button is placed in the navigation
  // controller's view, so the frame is converted first.
  if (auto parent = bar->superview()) frame = parent->convertRect_toView(frame, navigation->view());
  // Centres the 44 point button on the bar: for a bar at y 47 and 50 high it starts at 47 + 3 =
  // 50.
  customCloseButtonView_->setFrame({{8, frame.origin.y + (frame.size.height - 44) / 2}, {44, 44}});
  // Views added since the last layout would otherwise cover the button and take its touches.
  navigation->view()->bringSubviewToFront(customCloseButtonView_);
}

void ZVTZPhotoPickerController::removeCustomCloseButton() {
  if (customCloseButtonView_ != nullptr) customCloseButtonView_->removeFromSuperview();
  // Cleared so that the next setup makes a new button instead of moving one that is no longer on
  // screen.
  customCloseButtonView_ = nullptr;
}

void ZVTZPhotoPickerController::navLeftBarButtonClick() {
  if (auto picker = this->picker()) picker->cancelButtonClick();
}

// Moves the grid to its newest end and then shows it. Callers hide the grid beforehand, so each
// path that finds a grid and a picker has to end by showing it again, including the one with
// nothing to scroll.
void ZVTZPhotoPickerController::scrollCollectionViewToBottom() {
  auto picker = this->picker();
  if (collectionView_ == nullptr || picker == nullptr) return;
  if (!shouldScrollToBottom || models.empty()) {
    collectionView_->setHidden(false);
    return;
  }
  WeakRef<ZVTZPhotoPickerController> weak = me();
  const bool ascending = picker->sortAscendingByModificationDate();
  // Waits briefly so that the reload just made can settle. The model count is read inside the
  // block, because the list may change in the meantime.
  dispatch_after(0.01, dispatch_get_main_queue(), [weak, ascending] {
    auto me = weak.lock();
    if (me == nullptr) return;
    const long n = static_cast<long>(me->models.size());
    // With 20 models in ascending order the target is item 20, the extra cell after them, when the
    // camera is on, and item 19 when it is off. In descending order the newest end is item 0.
    const long item = ascending ? (me->showTakePhotoBtn ? n : n - 1) : 0;
    // Forces any pending layout, so that the target's position is known before the grid scrolls to
    // it.
    me->collectionView_->layoutIfNeeded();
    me->collectionView_->scrollToItemAtIndexPath_atScrollPosition_animated(
        NSIndexPath::indexPathForItem_inSection(item, 0), UICollectionViewScrollPositionBottom,
        false);
    me->shouldScrollToBottom = false;
    me->collectionView_->setHidden(false);
  });
}

// Reloads the grid from the thumbnails kept by the models. configureAssetCell copies the flag into
// each cell, and a tenth of a second later the flag drops so that cells shown afterwards load
// normally. The grid has to exist.
void ZVTZPhotoPickerController::setUseCachedImageAndReloadData() {
  useCachedImage = true;
  collectionView_->reloadData();
  WeakRef<ZVTZPhotoPickerController> weak = me();
  dispatch_after(0.1, dispatch_get_main_queue(), [weak] {
    if (auto me = weak.lock()) me->useCachedImage = false;
  });
}

long ZVTZPhotoPickerController::collectionView_numberOfItemsInSection(Ref<UICollectionView>, long) {
  // Passes the same three values that the cell and tap methods give to itemAt; if they differed,
  // taps and cells would disagree about a position.
  return itemCount(static_cast<long>(models.size()), showTakePhotoBtn, isLimited());
}

Ref<UICollectionViewCell> ZVTZPhotoPickerController::collectionView_cellForItemAtIndexPath(
    Ref<UICollectionView> view, Ref<NSIndexPath> path) {
  auto picker = this->picker();
  if (view == nullptr || path == nullptr || picker == nullptr) return nullptr;
  const Item item = itemAt(path->item(), static_cast<long>(models.size()), showTakePhotoBtn,
                           isLimited(), picker->sortAscendingByModificationDate());
  // Has to come before the model is read, since camera and add items carry the index -1.
  if (item.kind != ItemKind::asset) return specialCell(view, path, item.kind);
  auto cell = std::dynamic_pointer_cast<ZVTZAssetCell>(
      view->dequeueReusableCellWithReuseIdentifier_forIndexPath(kAssetCellIdentifier, path));
  if (cell == nullptr) return nullptr;
  configureAssetCell(cell, models[item.modelIndex]);
  return cell;
}

Ref<UICollectionViewCell> ZVTZPhotoPickerController::specialCell(const Ref<UICollectionView>& view,
                                                                 const Ref<NSIndexPath>& path,
                                                                 ItemKind kind) {
  if (kind == ItemKind::add) {
    auto cell = view->dequeueReusableCellWithReuseIdentifier_forIndexPath(kAddCellIdentifier, path);
    if (cell != nullptr) cell->contentView()->setBackgroundColor(rgb(56, 56, 56));
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<ZVTZAssetCameraCell>(
      view->dequeueReusableCellWithReuseIdentifier_forIndexPath(kCameraCellIdentifier, path));
  auto picker = this->picker();
  if (cell == nullptr || picker == nullptr) return cell;
  cell->imageView->setImage(picker->takePictureImage);
  // The default picture is centred on a grey ground; a picture supplied under another name gets a
  // half transparent white one.
  if (picker->takePictureImageName() == "takePicture80") {
    cell->imageView->setContentMode(UIViewContentModeCenter);
    cell->imageView->setBackgroundColor(rgb(223, 223, 223));
  } else {
    cell->imageView->setBackgroundColor(UIColor::colorWithWhite_alpha(1, 0.5));
  }
  return cell;
}

// Cells are reused, so the picker's settings are written again for every asset. The caller has
// already made sure that there is a picker.
void ZVTZPhotoPickerController::configureAssetCell(const Ref<ZVTZAssetCell>& cell,
                                                   const Ref<ZVTZAssetModel>& model) {
  auto picker = this->picker();
  cell->allowPickingMultipleVideo = picker->allowPickingMultipleVideo;
  cell->photoDefImage = picker->photoDefImage;
  cell->photoSelImage = picker->photoSelImage;
  cell->useCachedImage = useCachedImage;
  cell->allowPickingGif = picker->allowPickingGif;
  cell->setModel(model);
  rememberShown(model);
  if (model->isSelected && picker->showSelectedIndex()) {
    // The number shown is the 1-based place in the selection: with identifiers A, B and C
    // selected, the cell for B shows 2. An asset that is not in the list gets 0.
    const auto id = ZVTZImageManager::manager()->getAssetIdentifier(model->asset);
    const auto& ids = picker->selectedAssetIds;
    const auto at = std::find(ids.begin(), ids.end(), id);
    cell->setIndex(at == ids.end() ? 0 : at - ids.begin() + 1);
  }
  cell->setShowSelectBtn(picker->showSelectBtn() && !isCropMode());
  cell->allowPreview = picker->allowPreview;
  const bool full = static_cast<long>(picker->selectedModels.size()) >= picker->maxImagesCount();
  // Once the limit is reached, the cover goes over unselected cells only, so the selected ones can
  // still be tapped to free a place.
  const bool layer = full && picker->showPhotoCannotSelectLayer() && !model->isSelected;
  cell->cannotSelectLayerButton()->setBackgroundColor(picker->cannotSelectLayerColor);
  cell->cannotSelectLayerButton()->setHidden(!layer);
  // The cell owns this block, so a strong reference to the cell would keep it alive for good. The
  // model is held strongly, and the tap acts on the model the block was made for.
  WeakRef<ZVTZPhotoPickerController> weakPage = me();
  WeakRef<ZVTZAssetCell> weakCell = cell;
  cell->didSelectPhotoBlock = [weakPage, weakCell, model](bool wasSelected) {
    auto page = weakPage.lock();
    auto cell = weakCell.lock();
    if (page != nullptr && cell != nullptr) page->selectTapped(cell, model, wasSelected);
  };
}

// Keeps cached thumbnails for the visible cells and two rows more, so the reload right after a
// selection finds them while the memory held stays flat however far the grid scrolls.
void ZVTZPhotoPickerController::rememberShown(const Ref<ZVTZAssetModel>& model) {
  // Moves the model to the back of the queue, so that the front is the one shown longest ago and
  // no model is listed twice.
  std::erase(shownModels_, model);
  shownModels_.push_back(model);
  const std::size_t visible =
      collectionView_ != nullptr ? collectionView_->visibleCells()->count() : 0;
  // With 24 visible cells and 4 columns the limit is 24 + 3 * 4 = 36. It is at least 3, so the
  // model just added at the back is not the one dropped below.
  const std::size_t keep = visible + 3 * static_cast<std::size_t>(std::max(columnNumber, 1L));
  while (shownModels_.size() > keep) {
    shownModels_.front()->cachedImage = nullptr;
    shownModels_.pop_front();
  }
}

// `wasSelected` is the state before the tap. Selecting and deselecting each change the cell, the
// model and the picker's list together, then refresh the bar.
void ZVTZPhotoPickerController::selectTapped(Ref<ZVTZAssetCell> cell, Ref<ZVTZAssetModel> model,
                                             bool wasSelected) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  // Numbers and covers can change on cells other than the tapped one, so those two settings need a
  // reload of the whole grid. Otherwise updating the tapped cell is enough.
  const bool reloads = picker->showSelectedIndex() || picker->showPhotoCannotSelectLayer();
  auto manager = ZVTZImageManager::manager();
  if (wasSelected) {
    cell->selectPhotoButton()->setSelected(false);
    model->isSelected = false;
    const auto id = manager->getAssetIdentifier(model->asset);
    const auto selected = picker->selectedModels;
    // The selection may hold another model object for the same photo, so the one to remove is
    // found by identifier, and it is the picker's own object that is passed on.
    for (const auto& each : selected) {
      if (manager->getAssetIdentifier(each->asset) == id) {
        picker->removeSelectedModel(each);
        break;
      }
    }
    refreshBottomToolBarStatus();
    if (reloads) setUseCachedImageAndReloadData();
    return;
  }
  // At the limit nothing is changed; the delegate is told so that it can inform the user.
  if (static_cast<long>(picker->selectedModels.size()) >= picker->maxImagesCount()) {
    UIDelegateTell(picker->pickerDelegate(),
                   "tz_imagePickerControllerPickOverMaxCount:", Ref<NSObject>(picker));
    return;
  }
  cell->selectPhotoButton()->setSelected(true);
  model->isSelected = true;
  // The device's reload shows the cells on its next layout pass, after the model has joined
  // the selection; the stand-in reloads at once, so the model joins first.
  picker->addSelectedModel(model);
  if (reloads) {
    // Set before the reload so that the model already carries it when the reload hands it to its
    // cell.
    model->needOscillatoryAnimation = true;
    setUseCachedImageAndReloadData();
  }
  refreshBottomToolBarStatus();
}

// Sends a tap on. The special cells come first, then crop mode, which takes every asset, then a
// video when only one may be picked; everything else opens the preview.
void ZVTZPhotoPickerController::collectionView_didSelectItemAtIndexPath(Ref<UICollectionView>,
                                                                        Ref<NSIndexPath> path) {
  auto picker = this->picker();
  if (picker == nullptr || path == nullptr) return;
  const Item item = itemAt(path->item(), static_cast<long>(models.size()), showTakePhotoBtn,
                           isLimited(), picker->sortAscendingByModificationDate());
  if (item.kind == ItemKind::camera) return takePhoto();
  if (item.kind == ItemKind::add) {
    WeakRef<ZVTZPhotoPickerController> weak = me();
    dispatch_async(dispatch_get_main_queue(), [weak] {
      auto page = weak.lock();
      if (page == nullptr) return;
      PHPhotoLibrary::sharedPhotoLibrary()->presentLimitedLibraryPickerFromViewController(page);
    });
    return;
  }
  const auto& model = models[item.modelIndex];
  if (isCropMode()) return goEditPhotoPage(model);
  if (model->type == ZVTZAssetModelMediaTypeVideo && !picker->allowPickingMultipleVideo) {
    // A single video cannot join other picks, so it opens only while nothing is selected.
    if (!picker->selectedModels.empty()) {
      picker->showAlertWithTitle(
          Texts::zvtz_localizedStringForKey("Can not choose both video and photo"));
      return;
    }
    auto video = objc_new<ZVTZVideoPlayerController>();
    video->model = model;
    picker->pushViewController_animated(video, true);
    return;
  }
  auto preview = objc_new<ZVTZPhotoPreviewController>();
  // The index counts models, not grid items, so it fits the list passed next to it even when a
  // camera cell comes first.
  preview->currentIndex = static_cast<long>(item.modelIndex);
  preview->models = models;
  pushPhotoPrevireViewController(preview);
}

// Opens the editor with the same option object that isCropMode tests, and names this page as its
// delegate.
void ZVTZPhotoPickerController::goEditPhotoPage(const Ref<ZVTZAssetModel>& model) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  auto editor = objc_new<ZVPhotoSizeEditController>();
  editor->operationType = LFPhotoEditingController::kCrop;
  editor->option = ZVTZImageManager::manager()->option;
  editor->delegate = shared_from_this();
  picker->pushEditor_forModel_original(editor, model, true);
}

// Sets neither models nor an index on the preview, unlike a tap on a cell, and does nothing
// without a selection.
void ZVTZPhotoPickerController::previewButtonClick() {
  auto picker = this->picker();
  if (picker == nullptr || picker->selectedModels.empty()) return;
  pushPhotoPrevireViewController(objc_new<ZVTZPhotoPreviewController>());
}

// The preview's blocks hold this page weakly: the page may be gone when the preview reports.
void ZVTZPhotoPickerController::pushPhotoPrevireViewController(
    const Ref<ZVTZPhotoPreviewController>& preview) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  WeakRef<ZVTZPhotoPickerController> weak = me();
  // The preview starts with this page's full-size choice and gives it back as the argument of its
  // back and done blocks.
  preview->isSelectOriginalPhoto = isSelectOriginalPhoto;
  preview->editPhotoImageBlock = [weak](Ref<ZVTZAssetModel> model, long) {
    auto page = weak.lock();
    if (page == nullptr || model == nullptr) return;
    auto manager = ZVTZImageManager::manager();
    const std::string id = manager->getAssetIdentifier(model->asset);
    // Puts the edited model in the place of the one with the same identifier, so that the grid
    // shows the edit. The reload waits for the next turn of the main queue.
    for (auto& each : page->models) {
      if (manager->getAssetIdentifier(each->asset) == id) each = model;
    }
    dispatch_async(dispatch_get_main_queue(), [weak] {
      if (auto page = weak.lock()) page->reloadAfterPreview();
    });
  };
  preview->backButtonClickBlock = [weak](bool original) {
    auto page = weak.lock();
    if (page == nullptr) return;
    page->isSelectOriginalPhoto = original;
    page->reloadAfterPreview();
  };
  preview->doneButtonClickBlock = [weak](bool original) {
    auto page = weak.lock();
    if (page == nullptr) return;
    // Stored before the done flow starts, because the report to the delegate reads it.
    page->isSelectOriginalPhoto = original;
    page->doneButtonClick();
  };
  picker->pushViewController_animated(preview, true);
}

// Needed after any visit to the preview, where the selection may have changed and with it the
// marks, the numbers and the count in the title.
void ZVTZPhotoPickerController::reloadAfterPreview() {
  if (collectionView_ != nullptr) collectionView_->reloadData();
  refreshBottomToolBarStatus();
}

void ZVTZPhotoPickerController::originalPhotoButtonClick() {
  // With original pictures only there is nothing to choose, so the tap is ignored.
  if (ZVTZImageManager::manager()->originImageOnly || originalPhotoButton_ == nullptr) return;
  originalPhotoButton_->setSelected(!originalPhotoButton_->isSelected());
  isSelectOriginalPhoto = originalPhotoButton_->isSelected();
}

// Ends the picking. It checks the minimum, drops photos that no longer exist, then either returns
// the bare assets or requests a picture for each one. Those requests share one state object, and
// whichever ends last triggers the handover.
void ZVTZPhotoPickerController::doneButtonClick() {
  auto picker = this->picker();
  if (picker == nullptr) return;
  if (doneButton_ != nullptr) doneButton_->setEnabled(false);
  // A minimum of zero means that there is none.
  if (picker->minImagesCount > 0 &&
      static_cast<long>(picker->selectedModels.size()) < picker->minImagesCount) {
    picker->showAlertWithTitle(
        format(Texts::zvtz_localizedStringForKey("Select a minimum of %zd photos"),
               std::to_string(picker->minImagesCount)));
    return;
  }
  // Runs before the selection is copied, so that no request goes out for a photo that has been
  // deleted.
  cleanIsNotExistImage();
  const auto selected = picker->selectedModels;
  auto empty = [] { return NSArray::arrayWithObjects({}); };
  // Reached when the button is enabled without a selection, or when every selected photo has gone.
  // The delegate gets empty arrays here, not null ones.
  if (selected.empty()) {
    didGetAllPhotos_assets_infoArr(empty(), empty(), empty());
    picker->dismissViewControllerAnimated_completion(true, nullptr);
    return;
  }
  picker->showProgressHUD();
  // No picture is loaded on this path, so photos and infos are null and only the assets are filled
  // in.
  if (picker->onlyReturnAsset) {
    std::vector<Ref<NSObject>> assets;
    for (const auto& each : selected) assets.push_back(each->asset);
    didGetAllPhotos_assets_infoArr(nullptr, NSArray::arrayWithObjects(assets), nullptr);
    return;
  }
  auto manager = ZVTZImageManager::manager();
  manager->shouldFixOrientation = true;
  // Shared, because the callbacks may run after this method has returned; each closure keeps the
  // state alive.
  auto state = std::make_shared<DoneFlowState>();
  state->slots.resize(selected.size());
  WeakRef<ZVTZPhotoPickerController> weakPage = me();
  const double photoWidth = picker->photoWidth();
  // Hands the successes over, in selection order, once every slot has ended.
  auto finishIfDone = [state, weakPage, picker] {
    if (state->handedOver || !state->allEnded() || !state->noAlertPending) return;
    state->handedOver = true;
    picker->hideProgressHUD();
    picker->hideAlertView(state->alert);
    std::vector<Ref<NSObject>> photos;
    std::vector<Ref<NSObject>> assets;
    std::vector<Ref<NSObject>> infos;
    for (const auto& slot : state->slots) {
      // Leaves a failed slot out of all three arrays, so that the same index means the same photo
      // in each. If the second of three fails, the arrays hold the first and the third.
      if (slot.photo == nullptr || slot.asset == nullptr) continue;
      photos.push_back(slot.photo);
      assets.push_back(slot.asset);
      infos.push_back(
          NSDictionary::dictionaryWithJSON(slot.info.is_object() ? slot.info : Json::object()));
    }
    auto page = weakPage.lock();
    if (page == nullptr) return;
    page->didGetAllPhotos_assets_infoArr(NSArray::arrayWithObjects(photos),
                                         NSArray::arrayWithObjects(assets),
                                         NSArray::arrayWithObjects(infos));
  };
  auto fail = [state, finishIfDone](std::size_t i) {
    state->slots[i].ended = true;
    finishIfDone();
  };
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const auto model = selected[i];
    manager->getPhotoWithAsset_completion_progressHandler_networkAccessAllowed(
        model->asset,
        [=](Ref<UIImage> image, Json info, bool degraded) {
          // A degraded picture is a preliminary one, so the slot waits for the final delivery.
          if (degraded || state->slots[i].ended) return;
          if (image == nullptr) return fail(i);
          state->slots[i].info = info;
          if (model->editedImage == nullptr) {
            const CGSize size = image->size();
            // Keeps the proportions at the requested width: 4000 by 3000 at a width of 828 gives
            // floor(828 * 3000 / 4000) = 621. A picture of zero width gets height 0 instead of a
            // division by zero.
            const double height =
                size.width > 0 ? std::floor(photoWidth * size.height / size.width) : 0;
            state->slots[i].photo =
                ZVTZImageManager::manager()->scaleImage_toSize(image, {photoWidth, height});
            state->slots[i].asset = model->asset;
            state->slots[i].ended = true;
            return finishIfDone();
          }
          // An edited picture is first saved to the library as an asset of its own. The slot then
          // holds that new asset, so that picture and asset belong together, and the fetched
          // picture is not used.
          ZVTZImageManager::manager()->savePhotoWithImage_assetCompletion(
              model->editedImage, [=](std::string id, Ref<NSError> error) {
                if (error != nullptr || id.empty()) {
                  std::fprintf(stderr, "error is %s\n",
                               error != nullptr ? error->description().c_str() : "no asset");
                  return fail(i);
                }
                auto found = PHAsset::fetchAssetsWithLocalIdentifiers_options({id}, nullptr);
                // If the saved asset cannot be found the slot still ends, but without an asset, so
                // the handover leaves it out.
                state->slots[i].asset = std::dynamic_pointer_cast<PHAsset>(found->firstObject());
                state->slots[i].photo = model->editedImage;
                state->slots[i].ended = true;
                finishIfDone();
              });
        },
        [=](double progress, Ref<NSError> error, bool*, Json) {
          if (error != nullptr) {
            // Must come before the failure is recorded, since finishIfDone hands nothing over
            // while an alert counts as pending.
            state->noAlertPending = true;
            return fail(i);
          }
          // The first incomplete progress report replaces the progress box with the alert; later
          // reports find the alert set and leave it alone.
          if (progress < 1 && state->noAlertPending && state->alert == nullptr) {
            picker->hideProgressHUD();
            state->alert = picker->showAlertWithTitle(
                Texts::zvtz_localizedStringForKey("Synchronizing photos from iCloud"));
            state->noAlertPending = false;
          } else if (progress >= 1) {
            state->noAlertPending = true;
          }
        },
        true);
  }
}

void ZVTZPhotoPickerController::didGetAllPhotos_assets_infoArr(const Ref<NSArray>& photos,
                                                               const Ref<NSArray>& assets,
                                                               const Ref<NSArray>& infos) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  // Without automatic dismissal the picker stays up and the delegate is told at once. Otherwise it
  // is told when the dismissal has finished, so that it can present something of its own.
  if (!picker->autoDismiss) {
    callDelegateMethodWithPhotos_assets_infoArr(photos, assets, infos);
    return;
  }
  // Held strongly on purpose: the dismissal may release the last other reference to the page,
  // which still has to make the call.
  auto page = me();
  picker->dismissViewControllerAnimated_completion(true, [page, photos, assets, infos] {
    page->callDelegateMethodWithPhotos_assets_infoArr(photos, assets, infos);
  });
}

void ZVTZPhotoPickerController::callDelegateMethodWithPhotos_assets_infoArr(
    const Ref<NSArray>& photos, const Ref<NSArray>& assets, const Ref<NSArray>& infos) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  auto delegate = picker->pickerDelegate();
  const Ref<NSObject> sender = picker;
  const bool original = isSelectOriginalPhoto;
  // A picker for exactly one video reports through a selector of its own, with the first picture
  // and the first asset as single objects. An array that is null or empty gives null for its part.
  if (!picker->allowPickingImage() && picker->allowPickingVideo() &&
      picker->maxImagesCount() == 1) {
    Ref<NSObject> photo =
        photos != nullptr && photos->count() > 0 ? photos->objectAtIndex(0) : nullptr;
    Ref<NSObject> asset =
        assets != nullptr && assets->count() > 0 ? assets->objectAtIndex(0) : nullptr;
    UIDelegateTell(
        delegate,
        "imagePickerController:didFinishPickingVideo:sourceAssets:isSelectOriginalPhoto:", sender,
        photo, asset, original);
    return;
  }
  // The photo result is sent in two forms, the second with the infos added.
  UIDelegateTell(delegate,
                 "imagePickerController:didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:",
                 sender, photos, assets, original);
  UIDelegateTell(
      delegate,
      "imagePickerController:didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:infos:",
      sender, photos, assets, original, infos);
}

// Chooses by the camera permission: a refusal leads to an alert with a way to the settings, an
// open question to the system's request, and anything else straight to the camera.
void ZVTZPhotoPickerController::takePhoto() {
  const long status = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo);
  if (status == AVAuthorizationStatusRestricted || status == AVAuthorizationStatusDenied) {
    // The text is joined first and the application's name is then put in for "%@", so a
    // translation may place the name where it likes.
    const std::string message =
        format(Texts::zvtz_localizedStringForKey("Please allow %@ to access your camera in ") +
                   "\"" + Texts::zvtz_localizedStringForKey("Settings -> Privacy -> Camera") + "\"",
               ZVTZCommonTools::tz_appName());
    objc_new<UIAlertView>()
        ->initWithTitle_message_delegate_cancelButtonTitle_otherButtonTitles(
            Texts::zvtz_localizedStringForKey("Can not use camera"), message, shared_from_this(),
            Texts::zvtz_localizedStringForKey("Cancel"),
            {Texts::zvtz_localizedStringForKey("Setting")})
        ->show();
    return;
  }
  if (status != AVAuthorizationStatusNotDetermined) return pushImagePickerController();
  WeakRef<ZVTZPhotoPickerController> weak = me();
  AVCaptureDevice::requestAccessForMediaType_completionHandler(AVMediaTypeVideo, [weak](bool ok) {
    if (!ok) return;
    // The answer may arrive on another queue, while presenting the camera belongs on the main one.
    dispatch_async(dispatch_get_main_queue(), [weak] {
      if (auto page = weak.lock()) page->pushImagePickerController();
    });
  });
}

void ZVTZPhotoPickerController::alertView_clickedButtonAtIndex(Ref<NSObject>, long index) {
  // In the alert made by takePhoto, index 0 is the cancel button and 1 the settings button after
  // it.
  if (index == 1) UIApplication::sharedApplication()->openURL(kOpenSettingsURL);
}

// Creates the camera controller on first use and keeps it for later captures. The bar colour is
// copied from the picker at that time only.
Ref<UIImagePickerController> ZVTZPhotoPickerController::imagePickerVc() {
  if (imagePickerVc_ != nullptr) return imagePickerVc_;
  imagePickerVc_ = objc_new<UIImagePickerController>();
  imagePickerVc_->setDelegate(shared_from_this());
  if (auto picker = this->picker()) {
    imagePickerVc_->navigationBar()->setBarTintColor(picker->navigationBar()->barTintColor());
  }
  return imagePickerVc_;
}

void ZVTZPhotoPickerController::pushImagePickerController() {
  auto picker = this->picker();
  if (picker == nullptr) return;
  // Devices without a camera, such as the simulator, stop here with a message in the log.
  if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera)) {
    std::fprintf(
        stderr, "%s\n",
        ZVLocalizable::devLocalizedStringForKey(
            "The camera cannot be opened in the emulator, please use it in the real machine")
            .c_str());
    return;
  }
  auto camera = imagePickerVc();
  camera->setSourceType(UIImagePickerControllerSourceTypeCamera);
  // Offers only the media that may be captured; the length limit matters only when movies are
  // among them.
  std::vector<std::string> types;
  if (picker->allowTakePicture) types.emplace_back(kUTTypeImage);
  if (picker->allowTakeVideo) {
    types.emplace_back(kUTTypeMovie);
    camera->setVideoMaximumDuration(picker->videoMaximumDuration);
  }
  camera->setMediaTypes(std::move(types));
  camera->setModalPresentationStyle(UIModalPresentationOverCurrentContext);
  presentViewController_animated_completion(camera, true, nullptr);
}

void ZVTZPhotoPickerController::imagePickerControllerDidCancel(
    Ref<UIImagePickerController> camera) {
  if (camera != nullptr) camera->dismissViewControllerAnimated_completion(true, nullptr);
}

void ZVTZPhotoPickerController::imagePickerController_didFinishPickingMediaWithInfo(
    Ref<UIImagePickerController> camera, Ref<NSDictionary> info) {
  if (camera != nullptr) camera->dismissViewControllerAnimated_completion(true, nullptr);
  auto picker = this->picker();
  if (picker == nullptr || info == nullptr) return;
  const std::string type = stringOf(info->json(), UIImagePickerControllerMediaType);
  // Other media types are dropped before the progress box goes up, so there is nothing to take
  // down again.
  if (type != kUTTypeImage && type != kUTTypeMovie) return;
  picker->showProgressHUD();
  WeakRef<ZVTZPhotoPickerController> weak = me();
  // Both kinds of save end in this one callback, which passes the media type on, because movies
  // follow a stricter rule when they join the selection.
  auto saved = [weak, type](std::string id, Ref<NSError> error) {
    if (auto page = weak.lock()) page->captureSaved(type, id, error);
  };
  // A capture without its picture or file fails in the save, like any unreadable capture.
  auto manager = ZVTZImageManager::manager();
  if (type == kUTTypeImage) {
    auto media = std::dynamic_pointer_cast<UIImagePickerMediaInfo>(info);
    return manager->savePhotoWithImage_assetCompletion(
        media != nullptr ? media->originalImage() : nullptr, saved);
  }
  manager->saveVideoWithUrl_assetCompletion(stringOf(info->json(), UIImagePickerControllerMediaURL),
                                            saved);
}

// A capture that cannot be saved takes the box down and says why, instead of leaving the page
// behind a box nothing hides.
void ZVTZPhotoPickerController::captureSaved(const std::string& mediaType,
                                             const std::string& localIdentifier,
                                             const Ref<NSError>& error) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  if (error == nullptr) return reloadPhotoArrayWithMediaType(mediaType, localIdentifier);
  picker->hideProgressHUD();
  picker->showAlertWithTitle(error->localizedDescription());
}

// The new model is the one the save named, not "the newest": a file the library indexed
// meanwhile, or a capture the album does not list (a movie on a photos-only picker), must
// not be taken for it.
void ZVTZPhotoPickerController::reloadPhotoArrayWithMediaType(const std::string& mediaType,
                                                              const std::string& localIdentifier) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  auto manager = ZVTZImageManager::manager();
  // The album is fetched again because the earlier fetch result may not hold the new asset. If no
  // camera roll comes back, the page goes on with the album it has.
  manager->getCameraRollAlbum_allowPickingImage_needFetchAssets_completion(
      picker->allowPickingVideo(), picker->allowPickingImage(), false,
      [this](Ref<ZVTZAlbumModel> roll) {
        if (roll != nullptr) model = roll;
      });
  std::vector<Ref<ZVTZAssetModel>> found;
  if (model != nullptr) {
    manager->getAssetsFromFetchResult_completion(
        model->result, [&](std::vector<Ref<ZVTZAssetModel>> list) { found = std::move(list); });
  }
  picker->hideProgressHUD();
  const auto added = std::ranges::find_if(found, [&](const Ref<ZVTZAssetModel>& each) {
    return manager->getAssetIdentifier(each->asset) == localIdentifier;
  });
  // A capture that the album does not list leaves the grid and the selection as they were.
  if (added == found.end()) return;
  const Ref<ZVTZAssetModel> captured = *added;
  // Only the new model is added; the others stay the same objects, with their marks and cached
  // pictures. It goes to the newest end, which is the back in ascending order and the front in
  // descending order.
  if (picker->sortAscendingByModificationDate()) {
    models.push_back(captured);
  } else {
    models.insert(models.begin(), captured);
  }
  if (picker->maxImagesCount() <= 1) {
    // One photo may be picked: the capture replaces the selection rather than joining it.
    for (const auto& each : std::vector(picker->selectedModels)) {
      each->isSelected = false;
      picker->removeSelectedModel(each);
    }
    captured->isSelected = true;
    picker->addSelectedModel(captured);
    // With a single pick there is nothing left to choose, so the capture goes straight into the
    // done flow.
    return doneButtonClick();
  }
  const bool room = static_cast<long>(picker->selectedModels.size()) < picker->maxImagesCount();
  // A movie joins the selection only if several videos may be picked. Otherwise, or when the limit
  // is reached, the capture is still added to the grid, but unselected.
  if (room && (mediaType != kUTTypeMovie || picker->allowPickingMultipleVideo)) {
    captured->isSelected = true;
    picker->addSelectedModel(captured);
    refreshBottomToolBarStatus();
  }
  if (collectionView_ == nullptr) return;
  // Hidden during the reload and the jump. The flag below has to be set before the scroll call,
  // which otherwise shows the grid without moving it.
  collectionView_->setHidden(true);
  collectionView_->reloadData();
  shouldScrollToBottom = true;
  scrollCollectionViewToBottom();
}

// Collects the albums on a background queue from settings read on the main queue. `apply` decides
// whether the result also replaces what the grid shows or only fills the album list.
void ZVTZPhotoPickerController::loadLocalAssets(bool apply) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  WeakRef<ZVTZPhotoPickerController> weak = me();
  const bool video = picker->allowPickingVideo();
  const bool image = picker->allowPickingImage();
  const bool fetchAssets = isFirstAppear;
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [=] {
    ZVTZImageManager::manager()->getAllAlbums_allowPickingImage_needFetchAssets_completion(
        video, image, fetchAssets, [weak, apply](std::vector<Ref<ZVTZAlbumModel>> albums) {
          dispatch_async(dispatch_get_main_queue(), [weak, apply, albums] {
            if (auto page = weak.lock()) page->applyAlbums(albums, apply);
          });
        });
  });
}

void ZVTZPhotoPickerController::applyAlbums(std::vector<Ref<ZVTZAlbumModel>> albums, bool apply) {
  auto picker = this->picker();
  if (picker == nullptr) return;
  // No albums at all means nothing can be shown or stay selected, so the selection, the album list
  // and the models are emptied together.
  if (albums.empty()) {
    picker->setSelectedAssets({});
    albumArr.clear();
    models.clear();
  } else {
    albumArr = std::move(albums);
    // Cleans the selection first, so that the albums below are not given photos that no longer
    // exist.
    if (apply) cleanIsNotExistImage();
    for (const auto& album : albumArr) album->setSelectedModels(picker->selectedModels);
    if (apply) {
      const std::string name = model != nullptr ? model->name() : "";
      // The fetched albums are new objects, so the shown one is found again by its name. If none
      // has that name, the page keeps its current album and models.
      const auto same = std::ranges::find_if(
          albumArr, [&](const Ref<ZVTZAlbumModel>& album) { return album->name() == name; });
      if (same != albumArr.end()) {
        model = *same;
        models = model->models;
      }
      checkSelectedModels();
      cleanIsNotExistImage();
    }
  }
  if (apply && collectionView_ != nullptr) {
    collectionView_->reloadData();
    refreshBottomToolBarStatus();
  }
}

// The arrow flips on the next turn; the list follows when a 0.5 s animation ends.
void ZVTZPhotoPickerController::clickTitleView() {
  // Switches between style 0, the closed list, and style 1, the open one; any other value stays as
  // it is.
  if (titleView_ == nullptr) return;
  long style = titleView_->style();
  if (style == 0) {
    style = 1;
  } else if (style == 1) {
    style = 0;
  }
  WeakRef<ZVTZPhotoPickerController> weak = me();
  // The view's style changes at once so that a second quick tap flips it back.
  titleView_->updateTitleView_style(model != nullptr ? model->name() : "", style);
  dispatch_async(dispatch_get_main_queue(), [weak, style] {
    if (auto page = weak.lock()) page->updatePopTableViewByStyle(style);
  });
}

void ZVTZPhotoPickerController::updatePopTableViewByStyle(long style) {
  titleView_->updateTitleView_style(model != nullptr ? model->name() : "", style);
  WeakRef<ZVTZPhotoPickerController> weak = me();
  UIView::animateWithDuration_animations_completion(
      0.5, [] {},
      [weak, style](bool) {
        auto page = weak.lock();
        if (page == nullptr) return;
        // Acts on the style that its own tap asked for, so after two quick taps both steps run in
        // order and the later one decides.
        if (style == 1) page->showAlbumTableView();
        if (style == 0) page->hideAlbumTableView();
      });
}

// The list takes three quarters of the page height from the bar down, and a clear strip of a
// quarter follows: 600 and 200 points on a page 800 high. A tap on the strip closes the list.
void ZVTZPhotoPickerController::showAlbumTableView() {
  const CGRect bounds = view()->bounds();
  const double h = bounds.size.height;
  const double top = contentTop();
  blackContainer()->setFrame(bounds);
  popTableView()->setFrame({{0, top}, {bounds.size.width, h * 3 / 4}});
  emptyContainer()->setFrame({{0, top + h * 3 / 4}, {bounds.size.width, h / 4}});
  for (const Ref<UIView>& each :
       {blackContainer(), Ref<UIView>(popTableView()), emptyContainer()}) {
    each->setHidden(false);
    each->setAlpha(1);
  }
  // The albums may have arrived or changed since the list was last open.
  popTableView()->reloadData();
  // Hiding takes each view out of its parent, so the hierarchy is put together again on every
  // opening.
  blackContainer()->addSubview(popTableView());
  blackContainer()->addSubview(emptyContainer());
  view()->addSubview(blackContainer());
}

// Also runs before the list has ever been shown; the getters create the views and removing a view
// without a parent changes nothing.
void ZVTZPhotoPickerController::hideAlbumTableView() {
  for (const Ref<UIView>& each :
       {blackContainer(), Ref<UIView>(popTableView()), emptyContainer()}) {
    each->setFrame(CGRectZero);
    each->setHidden(true);
    each->setAlpha(0);
    each->removeFromSuperview();
  }
}

// Counts as another tap on the title, so the arrow and the list stay in step.
void ZVTZPhotoPickerController::emptyViewTap() {
  clickTitleView();
}

// Made on first use, with the album cell registered before any row is requested.
Ref<UITableView> ZVTZPhotoPickerController::popTableView() {
  if (popTableView_ != nullptr) return popTableView_;
  popTableView_ = objc_new<UITableView>()->initWithFrame_style(CGRectZero, UITableViewStylePlain);
  popTableView_->setBackgroundColor(rgb(41, 41, 41));
  popTableView_->setDataSource(shared_from_this());
  popTableView_->setDelegate(shared_from_this());
  popTableView_->setRowHeight(50);
  popTableView_->registerClass_forCellReuseIdentifier(ZVTZAlbumCell::class_(),
                                                      kAlbumCellIdentifier);
  return popTableView_;
}

Ref<UIView> ZVTZPhotoPickerController::blackContainer() {
  if (blackContainer_ != nullptr) return blackContainer_;
  blackContainer_ = objc_new<UIView>();
  blackContainer_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.5));
  return blackContainer_;
}

Ref<UIView> ZVTZPhotoPickerController::emptyContainer() {
  if (emptyContainer_ != nullptr) return emptyContainer_;
  emptyContainer_ = objc_new<UIView>();
  emptyContainer_->setBackgroundColor(UIColor::clearColor());
  auto tap = objc_new<UITapGestureRecognizer>();
  // The page owns this view and through it the recognizer, so the handler must not own the page.
  WeakRef<ZVTZPhotoPickerController> weak = me();
  tap->addHandler([weak](const Ref<UIGestureRecognizer>&) {
    if (auto page = weak.lock()) page->emptyViewTap();
  });
  emptyContainer_->addGestureRecognizer(tap);
  return emptyContainer_;
}

long ZVTZPhotoPickerController::tableView_numberOfRowsInSection(Ref<UITableView>, long) {
  return static_cast<long>(albumArr.size());
}

Ref<UITableViewCell> ZVTZPhotoPickerController::tableView_cellForRowAtIndexPath(
    Ref<UITableView> table, Ref<NSIndexPath> path) {
  if (table == nullptr || path == nullptr) return nullptr;
  auto cell = std::dynamic_pointer_cast<ZVTZAlbumCell>(
      table->dequeueReusableCellWithIdentifier_forIndexPath(kAlbumCellIdentifier, path));
  const long row = path->row();
  // The album list can be replaced at any time by applyAlbums, so the row is tested again; a row
  // past the end gives a cell without an album.
  if (cell == nullptr || row < 0 || row >= static_cast<long>(albumArr.size())) return cell;
  cell->setModel(albumArr[row]);
  // Compares names, as a reload of the albums replaces the objects and the shown album may come
  // from an earlier fetch.
  const bool current = model != nullptr && albumArr[row]->name() == model->name();
  cell->setAccessoryType(current ? UITableViewCellAccessoryCheckmark
                                 : UITableViewCellAccessoryNone);
  return cell;
}

void ZVTZPhotoPickerController::tableView_didSelectRowAtIndexPath(Ref<UITableView> table,
                                                                  Ref<NSIndexPath> path) {
  const long row = path != nullptr ? path->row() : -1;
  if (table == nullptr || row < 0 || row >= static_cast<long>(albumArr.size())) return;
  table->deselectRowAtIndexPath_animated(path, true);
  model = albumArr[row];
  // Takes the models the album already holds, without another fetch, so the grid can change at
  // once. The marks have to be set again, because these may be other objects than the selected
  // ones.
  models = model->models;
  checkSelectedModels();
  // Closes the list the same way a tap on the title does, and shows the new album's name there.
  clickTitleView();
  WeakRef<ZVTZPhotoPickerController> weak = me();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    auto page = weak.lock();
    if (page == nullptr || page->collectionView_ == nullptr) return;
    page->collectionView_->reloadData();
    // A newly chosen album opens at its newest end, so the flag that the last scroll cleared is
    // set again.
    page->shouldScrollToBottom = true;
    page->scrollCollectionViewToBottom();
  });
}
