/*
 * Pages through photos, GIFs and videos full screen, between a top bar for selecting and a bottom
 * bar for editing, full size and done. Scrolling moves currentIndex within models, and
 * refreshNaviBarAndBottomBarState then brings the buttons into line with that model and the
 * picker's selection. The selection lives in the picker, the surrounding navigation controller, so
 * selecting, editing and done do nothing without one. An editor is pushed onto the picker and
 * reports back through the delegate methods, which store the edited picture in the model, reload
 * its page and pop the editor.
 */
#include "plugins/photo/picker/ZVTZPhotoPreviewController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDelegateSend.h"
#include "plugins/photo/editor/ZVPhotoEditingController.h"
#include "plugins/photo/editor/ZVPhotoSizeEditController.h"
#include "plugins/photo/picker/ZVLayout.h"
#include "plugins/photo/picker/ZVTZAssetPreviewCell.h"
#include "plugins/photo/picker/ZVTZCommonTools.h"
#include "plugins/photo/picker/ZVTZGifPreviewCell.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerController.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"
#include "plugins/photo/picker/ZVTZPhotoPreviewCell.h"
#include "plugins/photo/picker/ZVTZVideoPreviewCell.h"

OBJC_IMPLEMENT(ZVTZPhotoPreviewController) {
  using S = ZVTZPhotoPreviewController;
  // Life-cycle and delegate calls reach the C++ methods through these selector strings, so each
  // must match its selector to the letter, with one colon per argument.
  builder.method<&S::viewWillAppear>("viewWillAppear:")
      .method<&S::viewWillDisappear>("viewWillDisappear:")
      .method<&S::collectionView_numberOfItemsInSection>("collectionView:numberOfItemsInSection:")
      .method<&S::collectionView_cellForItemAtIndexPath>("collectionView:cellForItemAtIndexPath:")
      .method<&S::collectionView_willDisplayCell_forItemAtIndexPath>(
          "collectionView:willDisplayCell:forItemAtIndexPath:")
      .method<&S::collectionView_didEndDisplayingCell_forItemAtIndexPath>(
          "collectionView:didEndDisplayingCell:forItemAtIndexPath:")
      .method<&S::scrollViewDidScroll>("scrollViewDidScroll:")
      .method<&S::lf_PhotoEditingController_didFinishPhotoEdit>(
          "lf_PhotoEditingController:didFinishPhotoEdit:")
      .method<&S::lf_PhotoEditingControllerDidCancel>("lf_PhotoEditingControllerDidCancel:");
}

namespace {

using Texts = ZVTZImagePickerResources;

constexpr const char* kPhotoCellIdentifier = "ZVTZPhotoPreviewCell";
constexpr const char* kGifCellIdentifier = "ZVTZGifPreviewCell";
constexpr const char* kVideoCellIdentifier = "ZVTZVideoPreviewCell";
// The back glyph when the host's icon font is missing: plain text in the system font.
constexpr const char* kBackGlyph = "\u2039";
// Side of the square select button in points. indexLabel_ takes over the same frame, so the number
// sits in the middle of the button.
constexpr double kSelectSide = 48;
constexpr double kDoneHeight = 34;

Ref<UIColor> grey(double alpha) {
  return UIColor::colorWithRed_green_blue_alpha(34.0 / 255, 34.0 / 255, 34.0 / 255, alpha);
}

// A text in the shared option wins over the localized "Done", and an empty one counts as not set.
// It is read anew on each call, so a changed option shows in the normal title at the next refresh.
std::string confirmTitle() {
  auto option = ZVTZImageManager::manager()->option;
  if (option != nullptr && option->confirmText && !option->confirmText->empty()) {
    return *option->confirmText;
  }
  return Texts::zvtz_localizedStringForKey("Done");
}

}  // namespace

Ref<ZVTZPhotoPreviewController> ZVTZPhotoPreviewController::me() {
  return std::static_pointer_cast<ZVTZPhotoPreviewController>(shared_from_this());
}

// Null when the page is in no navigation controller or in one of another class, so callers have to
// test the result before using it.
Ref<ZVTZImagePickerController> ZVTZPhotoPreviewController::picker() const {
  return std::dynamic_pointer_cast<ZVTZImagePickerController>(navigationController());
}

// An index outside models gives null rather than a bad access, which also covers an empty list,
// where even index 0 is out of range.
Ref<ZVTZAssetModel> ZVTZPhotoPreviewController::currentModel() const {
  if (currentIndex < 0 || currentIndex >= static_cast<long>(models.size())) return nullptr;
  return models[static_cast<std::size_t>(currentIndex)];
}

double ZVTZPhotoPreviewController::pageWidth() {
  return view()->bounds().size.width;
}

std::function<void(const Ref<UIControl>&, UIControlEvents)> ZVTZPhotoPreviewController::on(
    void (ZVTZPhotoPreviewController::*action)()) {
  // The page holds its buttons and they hold this handler, so a strong reference would keep the
  // page alive for good. The lock taken at the tap keeps the page alive until the action returns,
  // even when the action pops it off the picker.
  WeakRef<ZVTZPhotoPreviewController> weak = me();
  return [weak, action](const Ref<UIControl>&, UIControlEvents) {
    if (auto page = weak.lock()) ((*page).*action)();
  };
}

void ZVTZPhotoPreviewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  // The flag sits on the shared manager and would outlast this page if viewWillDisappear did not
  // clear it.
  ZVTZImageManager::manager()->shouldFixOrientation = true;
  auto picker = this->picker();
  // An opener that sets no models gets a preview of what is selected in the picker.
  if (models.empty() && picker != nullptr) models = picker->selectedModels;
  configCollectionView();
  configCustomNaviBar();
  configBottomToolBar();
  view()->setClipsToBounds(true);
  WeakRef<ZVTZPhotoPreviewController> weak = me();
  NSNotificationCenter::defaultCenter().addObserver(
      shared_from_this(), UIApplicationDidChangeStatusBarOrientationNotification, nullptr,
      [weak](const auto&) {
        if (auto page = weak.lock()) page->didChangeStatusBarOrientationNotification();
      });
  // Gives the bars and pages their first frames. It has to follow the config calls, which create
  // the views and the layout it works on.
  viewDidLayoutSubviews();
}

// The page shown before a rotation is kept as a fractional item count, since the item width
// changes with the screen. It is used once: later layouts must not snap back to it.
void ZVTZPhotoPreviewController::didChangeStatusBarOrientationNotification() {
  // Example with a 390 pt wide screen: items are 410 wide, so an offset of 820 is stored as 2. On
  // a screen 844 wide, items are 864 and the offset becomes 2 * 864 = 1728. The old item size must
  // still be in place when this runs.
  const double item = layout_->itemSize().width;
  if (item > 0) offsetItemCount_ = collectionView_->contentOffset().x / item;
}

// Each page is 20 pt wider than the screen and starts 10 pt left of it, so that two pictures
// keep a black gap between them while paging.
void ZVTZPhotoPreviewController::configCollectionView() {
  layout_ = objc_new<UICollectionViewFlowLayout>();
  layout_->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
  layout_->setMinimumInteritemSpacing(0);
  layout_->setMinimumLineSpacing(0);
  collectionView_ = std::static_pointer_cast<UICollectionView>(
      objc_new<UICollectionView>()->initWithFrame_collectionViewLayout(view()->bounds(), layout_));
  collectionView_->setBackgroundColor(UIColor::blackColor());
  collectionView_->setDataSource(shared_from_this());
  collectionView_->setDelegate(shared_from_this());
  // Paging moves by the view's own width, so that width must stay equal to the item width.
  // viewDidLayoutSubviews sets both to the screen width plus kPageGap; changing one alone would
  // make pages drift.
  collectionView_->setPagingEnabled(true);
  collectionView_->setScrollsToTop(false);
  collectionView_->setShowsHorizontalScrollIndicator(false);
  collectionView_->setContentOffset({0, 0});
  // The three identifiers must be registered before the first dequeue, and they have to be the
  // ones that the cell method below chooses from.
  collectionView_->registerClass_forCellWithReuseIdentifier(ZVTZPhotoPreviewCell::class_(),
                                                            kPhotoCellIdentifier);
  collectionView_->registerClass_forCellWithReuseIdentifier(ZVTZGifPreviewCell::class_(),
                                                            kGifCellIdentifier);
  collectionView_->registerClass_forCellWithReuseIdentifier(ZVTZVideoPreviewCell::class_(),
                                                            kVideoCellIdentifier);
  view()->addSubview(collectionView_);
}

void ZVTZPhotoPreviewController::configCustomNaviBar() {
  auto picker = this->picker();
  naviBar_ = objc_new<UIView>();
  naviBar_->setBackgroundColor(grey(0.8));
  backButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  backButton_->titleLabel()->setFont(UIFont::systemFontOfSize(26));
  backButton_->setTitle_forState(kBackGlyph, UIControlStateNormal);
  backButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  backButton_->addHandler_forControlEvents(on(&ZVTZPhotoPreviewController::backButtonClick),
                                           UIControlEventTouchUpInside);
  selectButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  selectButton_->setImage_forState(Texts::imageNamedFromMyBundle("new_preview_unselected"),
                                   UIControlStateNormal);
  // Without a picker there is no selected image to set, and the button is hidden below anyway.
  if (picker != nullptr) {
    selectButton_->setImage_forState(picker->photoSelImage, UIControlStateSelected);
  }
  selectButton_->imageView()->setClipsToBounds(true);
  selectButton_->imageView()->setContentMode(UIViewContentModeScaleAspectFit);
  selectButton_->setHidden(picker == nullptr || !picker->showSelectBtn());
  WeakRef<ZVTZPhotoPreviewController> weak = me();
  // on() drops the sender, but select needs the button to read its state, so this handler is
  // written out with the same weak reference.
  selectButton_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>& sender, UIControlEvents) {
        auto page = weak.lock();
        auto button = std::dynamic_pointer_cast<UIButton>(sender);
        if (page != nullptr && button != nullptr) page->select(button);
      },
      UIControlEventTouchUpInside);
  indexLabel_ = objc_new<UILabel>();
  indexLabel_->setFont(UIFont::systemFontOfSize(14));
  indexLabel_->setTextColor(UIColor::whiteColor());
  indexLabel_->setTextAlignment(NSTextAlignmentCenter);
  // The label is added after the button, since they share a frame and the number has to be drawn
  // over the selection image.
  naviBar_->addSubview(selectButton_);
  naviBar_->addSubview(indexLabel_);
  naviBar_->addSubview(backButton_);
  view()->addSubview(naviBar_);
}

void ZVTZPhotoPreviewController::configBottomToolBar() {
  auto option = ZVTZImageManager::manager()->option;
  const CGSize page = view()->bounds().size;
  // The buttons are centred on editButton_, at 3 + 44 / 2 = 25, the middle of a 50 pt bar. In the
  // 84 pt bar they keep that height and the extra 34 pt stay empty below them.
  const double height = ZVTZCommonTools::tz_isIPhoneX() ? 84 : 50;
  toolBar_ = objc_new<UIView>();
  toolBar_->setFrame({{0, page.height - height}, {page.width, height}});
  toolBar_->setBackgroundColor(grey(0.9));
  const std::string edit = Texts::zvtz_localizedStringForKey("Edit");
  editButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  editButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  editButton_->setTitle_forState(edit, UIControlStateNormal);
  editButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  // Measured from the localized title, so that a longer translation gets a wider button.
  const double editWidth = Texts::tz_calculateSizeWithAttributes_maxSize(
                               edit, UIFont::systemFontOfSize(16), {page.width, 44})
                               .width;
  editButton_->setFrame({{10, 3}, {editWidth + 2, 44}});
  editButton_->setHidden(option == nullptr || !option->editable);
  editButton_->addHandler_forControlEvents(on(&ZVTZPhotoPreviewController::editPhotoButtonClick),
                                           UIControlEventTouchUpInside);
  const std::string full = Texts::zvtz_localizedStringForKey("Full image");
  originalPhotoButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  originalPhotoButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  originalPhotoButton_->setTitle_forState(full, UIControlStateNormal);
  originalPhotoButton_->setTitle_forState(full, UIControlStateSelected);
  originalPhotoButton_->setImage_forState(Texts::imageNamedFromMyBundle("new_origin_unselected"),
                                          UIControlStateNormal);
  originalPhotoButton_->setImage_forState(Texts::imageNamedFromMyBundle("new_origin_selected"),
                                          UIControlStateSelected);
  const double fullWidth = Texts::tz_calculateSizeWithAttributes_maxSize(
                               full, UIFont::systemFontOfSize(13), {page.width, 50})
                               .width +
                           56;
  // Only the size and the horizontal place matter here; setCenter on the next line replaces the
  // vertical position with that of editButton_, which must have its frame by then.
  originalPhotoButton_->setFrame({{(page.width - fullWidth) / 2, 0}, {fullWidth, 50}});
  originalPhotoButton_->setCenter({page.width / 2, editButton_->center().y});
  originalPhotoButton_->setSelected(isSelectOriginalPhoto);
  originalPhotoButton_->setHidden(option == nullptr || option->compressMode == 0);
  originalPhotoButton_->addHandler_forControlEvents(
      on(&ZVTZPhotoPreviewController::originalPhotoButtonClick), UIControlEventTouchUpInside);
  doneButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  doneButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
  doneButton_->layer()->setCornerRadius(5);
  doneButton_->setBackgroundColor(
      UIColor::colorWithRed_green_blue_alpha(3.0 / 255, 184.0 / 255, 89.0 / 255, 1));
  doneButton_->setTitle_forState(confirmTitle(), UIControlStateNormal);
  doneButton_->setTitle_forState(confirmTitle(), UIControlStateDisabled);
  doneButton_->setFrame({{page.width - 72, 0}, {60, kDoneHeight}});
  doneButton_->setCenter({doneButton_->center().x, editButton_->center().y});
  doneButton_->addHandler_forControlEvents(on(&ZVTZPhotoPreviewController::doneButtonClick),
                                           UIControlEventTouchUpInside);
  toolBar_->addSubview(editButton_);
  toolBar_->addSubview(originalPhotoButton_);
  toolBar_->addSubview(doneButton_);
  view()->addSubview(toolBar_);
}

void ZVTZPhotoPreviewController::viewWillAppear(bool animated) {
  if (auto picker = this->picker()) picker->setNavigationBarHidden_animated(true, animated);
  UIApplication::sharedApplication()->setStatusBarHidden(true);
  // Lays out first, so that the pages have their current width before the offset is set. For index
  // 3 on a 390 pt screen the offset is (390 + 20) * 3 = 1230. Index 0 is skipped, as the list
  // starts there.
  viewDidLayoutSubviews();
  if (currentIndex != 0) {
    collectionView_->setContentOffset({(pageWidth() + kPageGap) * currentIndex, 0});
  }
  refreshNaviBarAndBottomBarState();
}

// This runs when an editor is pushed over the page as well as when the page is left, so
// viewWillAppear has to hide the bars again on return.
void ZVTZPhotoPreviewController::viewWillDisappear(bool animated) {
  auto picker = this->picker();
  if (picker != nullptr) {
    picker->setNavigationBarHidden_animated(false, animated);
    if (picker->needShowStatusBar) UIApplication::sharedApplication()->setStatusBarHidden(false);
  }
  ZVTZImageManager::manager()->shouldFixOrientation = false;
}

void ZVTZPhotoPreviewController::viewDidLayoutSubviews() {
  // Layout can be asked for before viewDidLoad has built the views. naviBar_ is created after
  // layout_ and collectionView_, so once it is set those two exist as well.
  if (naviBar_ == nullptr) return;
  auto picker = this->picker();
  const CGSize page = view()->bounds().size;
  const double barHeight =
      picker != nullptr ? picker->navigationBar()->frame().size.height : UINavigationBar::kHeight;
  // The controls are aligned to the bottom of the bar, clear of the status bar. With a 20 pt
  // status bar and a 44 pt navigation bar the height is 64, so the back button starts at 20 and
  // the select button at 64 - 48 = 16.
  const double height = ZVTZCommonTools::tz_statusBarHeight() + barHeight;
  naviBar_->setFrame({{0, 0}, {page.width, height}});
  backButton_->setFrame({{0, height - 44}, {44, 44}});
  selectButton_->setFrame({{page.width - 56, height - kSelectSide}, {kSelectSide, kSelectSide}});
  indexLabel_->setFrame(selectButton_->frame());
  layout_->setItemSize({page.width + kPageGap, page.height});
  collectionView_->setFrame({{-kPageGap / 2, 0}, {page.width + kPageGap, page.height}});
  // Must come after the new item size and frame, which the offset is computed from. A count of 0
  // means either no rotation pending or the first page, whose offset is 0 at every width.
  if (offsetItemCount_ > 0) {
    collectionView_->setContentOffset({offsetItemCount_ * (page.width + kPageGap), 0});
    offsetItemCount_ = 0;
  }
}

long ZVTZPhotoPreviewController::collectionView_numberOfItemsInSection(Ref<UICollectionView>,
                                                                       long) {
  return static_cast<long>(models.size());
}

// GIFs animate only when the picker picks them as GIFs.
Ref<UICollectionViewCell> ZVTZPhotoPreviewController::collectionView_cellForItemAtIndexPath(
    Ref<UICollectionView> view, Ref<NSIndexPath> path) {
  // A null path becomes -1 and fails the range test together with indexes past the end.
  const long item = path != nullptr ? path->item() : -1;
  if (item < 0 || item >= static_cast<long>(models.size())) return nullptr;
  const auto& model = models[static_cast<std::size_t>(item)];
  auto picker = this->picker();
  // A GIF that fails this test falls through to the photo cell, not to an empty page.
  const bool gif = model->type == ZVTZAssetModelMediaTypePhotoGif && picker != nullptr &&
                   picker->allowPickingGif;
  const bool video = model->type == ZVTZAssetModelMediaTypeVideo;
  auto cell = std::dynamic_pointer_cast<ZVTZAssetPreviewCell>(
      view->dequeueReusableCellWithReuseIdentifier_forIndexPath(
          video ? kVideoCellIdentifier : (gif ? kGifCellIdentifier : kPhotoCellIdentifier), path));
  if (cell == nullptr) return nullptr;
  // Cells are reused, so the model and the blocks are set on every dequeue, replacing those left
  // from the item shown before.
  cell->setModel(model);
  WeakRef<ZVTZPhotoPreviewController> weak = me();
  cell->singleTapGestureBlock = [weak] {
    if (auto page = weak.lock()) page->didTapPreviewCell();
  };
  if (auto photo = std::dynamic_pointer_cast<ZVTZPhotoPreviewCell>(cell)) {
    // The block is stored in the cell itself, so it may hold the cell only weakly. If the cell is
    // gone, photoProgressChanged gets null and only records the value.
    WeakRef<ZVTZPhotoPreviewCell> weakCell = photo;
    photo->imageProgressUpdateBlock = [weak, weakCell](double value) {
      auto page = weak.lock();
      if (page != nullptr) page->photoProgressChanged(weakCell.lock(), value);
    };
  }
  return cell;
}

void ZVTZPhotoPreviewController::collectionView_willDisplayCell_forItemAtIndexPath(
    Ref<UICollectionView>, Ref<UICollectionViewCell> cell, Ref<NSIndexPath>) {
  if (auto photo = std::dynamic_pointer_cast<ZVTZPhotoPreviewCell>(cell)) photo->recoverSubviews();
}

void ZVTZPhotoPreviewController::collectionView_didEndDisplayingCell_forItemAtIndexPath(
    Ref<UICollectionView>, Ref<UICollectionViewCell> cell, Ref<NSIndexPath>) {
  if (auto photo = std::dynamic_pointer_cast<ZVTZPhotoPreviewCell>(cell)) photo->recoverSubviews();
  // A video cell that has left the screen may be kept for reuse, so it is told to pause here
  // rather than being left to its destruction.
  if (auto video = std::dynamic_pointer_cast<ZVTZVideoPreviewCell>(cell)) {
    video->pausePlayerAndShowNaviBar();
  }
}

void ZVTZPhotoPreviewController::scrollViewDidScroll(Ref<UIScrollView> scrollView) {
  const double item = pageWidth() + kPageGap;
  if (scrollView != nullptr && item > 0) {
    // Adding half an item before truncating switches the index at the midpoint between pages. With
    // items of 410, offset 200 gives 405 / 410, so 0, while offset 210 gives 415 / 410, so 1. A
    // bounce past either end can yield an index outside models, which the next test ignores.
    const double index = std::trunc((scrollView->contentOffset().x + item / 2) / item);
    if (std::isfinite(index) && index >= 0 && index < static_cast<double>(models.size()) &&
        static_cast<long>(index) != currentIndex) {
      currentIndex = static_cast<long>(index);
      refreshNaviBarAndBottomBarState();
    }
  }
  // Posted on every scroll event, whether or not the index changed.
  NSNotificationCenter::defaultCenter().postNotificationName(
      ZVTZAssetPreviewCell::kDidScrollNotification);
}

// Once the download the done flow waits for completes on a page still shown, done goes on by
// itself.
void ZVTZPhotoPreviewController::photoProgressChanged(const Ref<UICollectionViewCell>& cell,
                                                      double value) {
  // Recorded before the tests, whichever photo cell reports, because doneButtonClick reads it to
  // decide whether to wait. A set alertView is the sign that done is waiting.
  progress = value;
  if (value < 1 || alertView == nullptr || cell == nullptr) return;
  auto visible = collectionView_->visibleCells();
  bool shown = false;
  // Compares cell objects, not index paths, so a cell that has been scrolled away does not finish
  // the flow.
  for (unsigned long i = 0; visible != nullptr && i < visible->count(); ++i) {
    shown = shown || visible->objectAtIndex(i) == cell;
  }
  if (!shown) return;
  if (auto picker = this->picker()) picker->hideAlertView(alertView);
  // Cleared before done goes on, so that another report of 1 does not trigger it a second time.
  // progress is now at least 1, so doneButtonClick does not fall back into waiting.
  alertView = nullptr;
  doneButtonClick();
}

void ZVTZPhotoPreviewController::refreshNaviBarAndBottomBarState() {
  auto model = currentModel();
  auto picker = this->picker();
  // Refreshing before the buttons exist or without a picker is a no-op. refreshDoneButton depends
  // on this test, as it uses the picker unchecked.
  if (model == nullptr || picker == nullptr || selectButton_ == nullptr) return;
  auto manager = ZVTZImageManager::manager();
  auto option = manager->option;
  selectButton_->setSelected(model->isSelected);
  // currentImage follows the selected state, so the state has to be set first. Images up to 27 pt
  // wide are centred at their own size; wider ones are scaled to fit.
  auto image = selectButton_->currentImage();
  selectButton_->imageView()->setContentMode(image != nullptr && image->size().width <= 27
                                                 ? UIViewContentModeCenter
                                                 : UIViewContentModeScaleAspectFit);
  const auto& ids = picker->selectedAssetIds;
  // The number is the position in the picker's order of selection: an id found at index 2 shows
  // "3". If the id is missing, the text would be the count plus one, so the label is hidden in
  // that case.
  const auto found = std::find(ids.begin(), ids.end(), manager->getAssetIdentifier(model->asset));
  const bool showIndex = selectButton_->isSelected() && picker->showSelectedIndex();
  indexLabel_->setText(std::to_string(found - ids.begin() + 1));
  indexLabel_->setHidden(!showIndex || found == ids.end());
  originalPhotoButton_->setSelected(isSelectOriginalPhoto);
  // The order of these tests matters, as later ones override earlier ones: a non-video shows the
  // button, compressMode 0 hides it again, and an asset that cannot be selected hides it last,
  // along with select and done.
  if (!isHideNaviBar) originalPhotoButton_->setHidden(model->type == ZVTZAssetModelMediaTypeVideo);
  editButton_->setHidden(option == nullptr || !option->editable ||
                         model->type != ZVTZAssetModelMediaTypePhoto);
  if (option == nullptr || option->compressMode == 0) originalPhotoButton_->setHidden(true);
  doneButton_->setHidden(false);
  selectButton_->setHidden(!picker->showSelectBtn());
  if (!manager->isPhotoSelectableWithAsset(model->asset)) {
    selectButton_->setHidden(true);
    originalPhotoButton_->setHidden(true);
    doneButton_->setHidden(true);
  }
  refreshDoneButton(model);
  // Dimmed when originImageOnly is set, in which case originalPhotoButtonClick ignores the tap.
  originalPhotoButton_->setAlpha(manager->originImageOnly ? 0.4 : 1);
}

void ZVTZPhotoPreviewController::refreshDoneButton(const Ref<ZVTZAssetModel>&) {
  auto picker = this->picker();
  const std::size_t count = picker->selectedModels.size();
  const std::string title = confirmTitle();
  // The wider button makes room for the count. On a 390 pt page with 3 selected, the title ends in
  // "(3)" and the button starts at 390 - 80 - 12 = 298, keeping a 12 pt margin on the right. The
  // vertical place comes from editButton_, set by setCenter below.
  const double width = count > 0 ? 80 : 60;
  const double barHeight = toolBar_->frame().size.height;
  doneButton_->setTitle_forState(count > 0 ? title + "(" + std::to_string(count) + ")" : title,
                                 UIControlStateNormal);
  doneButton_->setFrame(
      {{pageWidth() - width - 12, barHeight / 2 - kDoneHeight / 2}, {width, kDoneHeight}});
  doneButton_->setCenter({doneButton_->center().x, editButton_->center().y});
}

void ZVTZPhotoPreviewController::select(const Ref<UIButton>& selectButton) {
  auto model = currentModel();
  auto picker = this->picker();
  if (model == nullptr || picker == nullptr || selectButton == nullptr) return;
  auto manager = ZVTZImageManager::manager();
  const bool wasSelected = selectButton->isSelected();
  if (wasSelected) {
    const std::string id = manager->getAssetIdentifier(model->asset);
    for (const auto& each : picker->selectedModels) {
      // Matches by asset identifier, since the picker may hold a different model object for the
      // same asset. The loop must end right after the removal, which changes the list being
      // walked.
      if (manager->getAssetIdentifier(each->asset) != id) continue;
      picker->removeSelectedModel(each);
      break;
    }
  } else {
    // At the limit, say 9 of 9, the delegate is told and the method returns before the model is
    // touched, so the button stays unselected.
    if (static_cast<long>(picker->selectedModels.size()) >= picker->maxImagesCount()) {
      UIDelegateTell(picker->pickerDelegate(),
                     "tz_imagePickerControllerPickOverMaxCount:", Ref<NSObject>(picker));
      return;
    }
    picker->addSelectedModel(model);
    // The alert only informs: the video has already been added and stays selected.
    if (model->type == ZVTZAssetModelMediaTypeVideo && !picker->allowPickingMultipleVideo) {
      picker->showAlertWithTitle(Texts::zvtz_localizedStringForKey(
          "Select the video when in multi state, we will handle the video as a photo"));
    }
  }
  // The button is not switched here. The refresh reads this flag and the picker's list, so both
  // have to be up to date before it runs.
  model->isSelected = !wasSelected;
  refreshNaviBarAndBottomBarState();
  if (model->isSelected) {
    ZVLayout::showOscillatoryAnimationWithLayer_type(selectButton->imageView()->layer(), 0);
  }
}

void ZVTZPhotoPreviewController::originalPhotoButtonClick() {
  if (ZVTZImageManager::manager()->originImageOnly) return;
  // The button, this page's flag and the picker's flag change together. The page's flag is what
  // the back and done blocks receive, and a refresh sets the button from it again.
  originalPhotoButton_->setSelected(!originalPhotoButton_->isSelected());
  isSelectOriginalPhoto = originalPhotoButton_->isSelected();
  if (auto picker = this->picker()) picker->isSelectOriginalPhoto = isSelectOriginalPhoto;
}

void ZVTZPhotoPreviewController::didTapPreviewCell() {
  // The flag also tells refreshNaviBarAndBottomBarState to leave the full image button's video
  // rule alone while the bars are hidden.
  isHideNaviBar = !isHideNaviBar;
  naviBar_->setHidden(isHideNaviBar);
  toolBar_->setHidden(isHideNaviBar);
}

void ZVTZPhotoPreviewController::backButtonClick() {
  auto picker = this->picker();
  if (picker == nullptr) return;
  // With another page beneath, the preview is popped and the opener learns the full image choice.
  // As the only page it closes the whole picker, and the block is not called.
  if (picker->viewControllers().size() > 1) {
    picker->popViewControllerAnimated(true);
    if (backButtonClickBlock) backButtonClickBlock(isSelectOriginalPhoto);
    return;
  }
  picker->dismissViewControllerAnimated_completion(true, nullptr);
}

// While the shown photo is still coming from the cloud, done waits for it behind an alert.
void ZVTZPhotoPreviewController::doneButtonClick() {
  auto model = currentModel();
  auto picker = this->picker();
  if (model == nullptr || picker == nullptr) return;
  auto option = ZVTZImageManager::manager()->option;
  // A photo with both crop sizes set goes to the size editor instead of finishing, and its result
  // comes back through the delegate methods. This is tested before the download, so that path does
  // not wait.
  if (model->type == ZVTZAssetModelMediaTypePhoto && option != nullptr && option->cropWidth > 0 &&
      option->cropHeight > 0) {
    auto editor = objc_new<ZVPhotoSizeEditController>();
    editor->operationType = LFPhotoEditingController::kCrop;
    editor->option = option;
    editor->delegate = shared_from_this();
    picker->pushEditor_forModel_original(editor, model, true);
    return;
  }
  // 0 means nothing has been reported and 1 means complete, so only values between them wait. The
  // shown photo matters only if it is selected, or if nothing is and it may be added below. At
  // 0.4, an unselected page does not hold back two other selected photos.
  if (progress > 0 && progress < 1 &&
      (selectButton_->isSelected() || picker->selectedModels.empty())) {
    alertView = picker->showAlertWithTitle(
        Texts::zvtz_localizedStringForKey("Synchronizing photos from iCloud"));
    return;
  }
  // Done with nothing selected takes the shown item, unless a minimum count is set; then the
  // selection stays empty and the block is called all the same.
  if (picker->selectedModels.empty() && picker->minImagesCount <= 0) {
    model->isSelected = true;
    picker->addSelectedModel(model);
  }
  if (doneButtonClickBlock) doneButtonClickBlock(isSelectOriginalPhoto);
}

void ZVTZPhotoPreviewController::editPhotoButtonClick() {
  auto model = currentModel();
  auto picker = this->picker();
  // The same type rule as for the visibility of the edit button: GIFs and videos are not edited.
  if (model == nullptr || picker == nullptr || model->type != ZVTZAssetModelMediaTypePhoto) return;
  auto editor = objc_new<ZVPhotoEditingController>();
  editor->naviHeight = naviBar_->frame().size.height;
  editor->delegate = shared_from_this();
  // The flags are combined into one mask offering four tools, unlike the size editor opened by
  // done, which gets kCrop alone.
  editor->operationType = LFPhotoEditingController::kDraw | LFPhotoEditingController::kText |
                          LFPhotoEditingController::kSplash | LFPhotoEditingController::kCrop;
  picker->pushEditor_forModel_original(editor, model, false);
}

void ZVTZPhotoPreviewController::lf_PhotoEditingController_didFinishPhotoEdit(Ref<NSObject> editor,
                                                                              Ref<NSObject> edit) {
  // An object of another class turns into null here, and a null edit is then handled as finishing
  // without changes.
  updateEditPhoto_photoEditingVC(std::dynamic_pointer_cast<LFPhotoEdit>(edit),
                                 std::dynamic_pointer_cast<UIViewController>(editor));
}

void ZVTZPhotoPreviewController::lf_PhotoEditingControllerDidCancel(Ref<NSObject> editor) {
  WeakRef<ZVTZPhotoPreviewController> weak = me();
  auto page = std::dynamic_pointer_cast<UIViewController>(editor);
  // Popping waits for the next turn of the main queue, after the editor's own callback has
  // returned. The block holds the editor strongly, so it is still there to be compared with the
  // top page.
  dispatch_async(dispatch_get_main_queue(), [weak, page] {
    if (auto me = weak.lock()) me->popEditor(page);
  });
}

void ZVTZPhotoPreviewController::updateEditPhoto_photoEditingVC(
    const Ref<LFPhotoEdit>& edit, const Ref<UIViewController>& editor) {
  WeakRef<ZVTZPhotoPreviewController> weak = me();
  auto model = currentModel();
  if (edit == nullptr || edit->editPreviewImage == nullptr || model == nullptr) {
    dispatch_async(dispatch_get_main_queue(), [weak, editor] {
      auto me = weak.lock();
      if (me == nullptr) return;
      // Finishing without a new picture still selects the photo. select toggles, so calling it on
      // a photo already selected would remove it; the selection limit applies here too.
      if (!me->selectButton_->isSelected()) me->select(me->selectButton_);
      me->popEditor(editor);
    });
    return;
  }
  // Stored before the reload is queued, because the reloaded cell reads editedImage in setModel to
  // choose between it and the asset.
  model->editedImage = edit->editPreviewImage;
  // Fixed now, so that the reload and the block below name the edited page even if currentIndex
  // moves before the queued work runs.
  const long index = currentIndex;
  dispatch_async(dispatch_get_main_queue(), [weak, editor, index] {
    auto me = weak.lock();
    if (me == nullptr) return;
    me->collectionView_->reloadItemsAtIndexPaths(
        NSArray::arrayWithObjects({NSIndexPath::indexPathForItem_inSection(index, 0)}));
    // The editor stays on top for half a second while the reloaded page is drawn beneath it;
    // popping at once could uncover the old picture.
    dispatch_after(0.5, dispatch_get_main_queue(), [weak, editor] {
      if (auto me = weak.lock()) me->popEditor(editor);
    });
  });
  // Called without waiting for the queued reload or the pop, so the editor may still be on screen
  // when the receiver runs.
  if (editPhotoImageBlock) editPhotoImageBlock(model, index);
}

// Only the editor itself is taken off, and only while it is on top.
void ZVTZPhotoPreviewController::popEditor(const Ref<UIViewController>& editor) {
  auto picker = this->picker();
  // Pops are queued or delayed, so the stack may have changed by now. Without the comparison, a
  // second call for the same editor would take this preview off instead.
  if (picker == nullptr || editor == nullptr || picker->topViewController() != editor) return;
  picker->popViewControllerAnimated(false);
}
