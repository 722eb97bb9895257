/*
 * Runs a photo editing screen: it builds the zoomable editing view and its bars, then turns taps
 * on the bars into changes on the draw, splash, sticker, text, filter and crop layers. The
 * picture, any saved edit data and the tool options are read while the view loads, so they must be
 * set before that. The main bars share one flag, isHideNaviBar_, which strokes, taps, stickers and
 * text entry change before the bars are redrawn. A finished edit is rendered by renderResult and
 * goes to the delegate on the main queue or, in crop mode, to blocks kept by ZVTZImageManager.
 */
#include "plugins/photo/editor/LFPhotoEditingController.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDelegateSend.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIScreen.h"
#include "plugins/photo/editor/ZVScaleSizeModel.h"
#include "plugins/photo/editor/kit/LFBrushCache.h"
#include "plugins/photo/editor/kit/LFBrushMaker.h"
#include "plugins/photo/editor/kit/LFFilter.h"
#include "plugins/photo/editor/kit/LFGeometry.h"
#include "plugins/photo/editor/kit/LFImageRender.h"
#include "plugins/photo/editor/kit/LFViewMake.h"
#include "plugins/photo/picker/ZVTZImageManager.h"

OBJC_IMPLEMENT(LFPhotoEditingController) {
  using S = LFPhotoEditingController;
  // Selector names let a sender that holds a plain object call these methods by string, so each
  // string must match the sender's spelling, colons included.
  builder.method<&S::lf_clipToolbarDidCancel>("lf_clipToolbarDidCancel:")
      .method<&S::lf_clipToolbarDidFinish>("lf_clipToolbarDidFinish:")
      .method<&S::lf_clipToolbarDidReset>("lf_clipToolbarDidReset:")
      .method<&S::lf_clipToolbarDidRotate>("lf_clipToolbarDidRotate:")
      .method<&S::lf_clipToolbarDidAspectRatio>("lf_clipToolbarDidAspectRatio:")
      .method<&S::lf_clipToolbarCanRotate>("lf_clipToolbarCanRotate:")
      .method<&S::lf_clipToolbarCanAspectRatio>("lf_clipToolbarCanAspectRatio:")
      .method<&S::gestureRecognizer_shouldReceiveTouch>("gestureRecognizer:shouldReceiveTouch:")
      .method<&S::finishButtonClick>("finishButtonClick")
      .method<&S::cancelButtonClick>("cancelButtonClick");
}

namespace {

constexpr double kBarAnimation = 0.25;
constexpr const char* kCropErrorDomain = "orvo.crop.error";

// Option keys of `operationAttrs`.
constexpr const char* kDrawColorKey = "LFPhotoEditDrawColorAttributeName";
constexpr const char* kDrawBrushKey = "LFPhotoEditDrawBrushAttributeName";
constexpr const char* kSplashKey = "LFPhotoEditSplashAttributeName";
constexpr const char* kFilterKey = "LFPhotoEditFilterAttributeName";
constexpr const char* kCropRatioKey = "LFPhotoEditCropAspectRatioAttributeName";
constexpr const char* kCropCanRotateKey = "LFPhotoEditCropCanRotateAttributeName";
constexpr const char* kCropCanRatioKey = "LFPhotoEditCropCanAspectRatioAttributeName";
constexpr const char* kCropExtraRatioKey = "LFPhotoEditCropExtraAspectRatioAttributeName";

// The two crop permissions count as true when the option is absent or has an unusable type, so
// rotating and choosing a ratio are allowed unless the caller turns them off. Any other key falls
// back to false.
bool isBoolKey(const std::string& key) {
  return key == kCropCanRotateKey || key == kCropCanRatioKey;
}

// The success and failure blocks are taken once, whichever thread gets there first.
std::mutex& cropBlocksLock() {
  // A function-local static is built on first use, and the language makes that construction
  // thread-safe, so the lock is ready whichever thread asks first.
  static std::mutex lock;
  return lock;
}

// An oversized crop and a failed render give the same domain, code and empty text, so the receiver
// learns that the crop failed but not why.
Ref<NSError> cropError() {
  return NSError::errorWithDomain(kCropErrorDomain, -1, "");
}

// Tool bit of `operationType` → item of the main toolbar.
constexpr std::pair<std::uint64_t, unsigned long> kToolItems[] = {
    {LFPhotoEditingController::kDraw, LFEditToolbar::kDraw},
    {LFPhotoEditingController::kSticker, LFEditToolbar::kSticker},
    {LFPhotoEditingController::kText, LFEditToolbar::kText},
    {LFPhotoEditingController::kSplash, LFEditToolbar::kSplash},
    {LFPhotoEditingController::kCrop, LFEditToolbar::kCrop},
    {LFPhotoEditingController::kFilter, LFEditToolbar::kFilter}};

}  // namespace

Ref<LFBaseEditingController> LFPhotoEditingController::initWithOrientation(
    UIInterfaceOrientation orientation) {
  LFBaseEditingController::initWithOrientation(orientation);
  // All bits set means every tool is on until the caller narrows the mask. The crop-only tests in
  // the clip toolbar handlers compare the whole mask with kCrop, so they can't match while this
  // default stands.
  operationType = ~std::uint64_t{0};
  return std::static_pointer_cast<LFBaseEditingController>(self());
}

void LFPhotoEditingController::setEditImage_durations(Ref<UIImage> image,
                                                      std::vector<double> durations) {
  // A still picture is replaced by a decoded copy here. An animated one, which has frames in
  // images(), is kept as it is, and null also takes that second branch and clears the picture.
  editImage_ = image != nullptr && image->images().empty() ? LFImageRender::decodedCopy(image)
                                                           : std::move(image);
  durations_ = std::move(durations);
  // The splash brushes are made from a single picture, so an animated one loses the tool. The bit
  // is cleared in the current mask, so assigning operationType after this call would bring splash
  // back: set the mask first.
  if (editImage_ != nullptr && !editImage_->images().empty()) operationType &= ~kSplash;
}

void LFPhotoEditingController::setPhotoEdit(const Ref<LFPhotoEdit>& edit) {
  // A null edit leaves the picture and data already set untouched.
  if (edit == nullptr) return;
  setEditImage_durations(edit->editImage, edit->durations);
  editData_ = edit->editData;
}

// Two copies are kept because they live differently: initSelectedOperationType loses its bits as
// configDefaultOperation opens tools, while defaultOperationType stays whole so the clip toolbar
// handlers can still tell that crop was the only tool asked for.
void LFPhotoEditingController::setDefaultOperationType(std::uint64_t type) {
  defaultOperationType = type;
  initSelectedOperationType = type;
}

// Returns 0 for a missing key or a value that isn't an integer. 0 lies outside every range the
// callers accept (the lowest starts at 1), so they need no separate check for absence. A float
// such as 400.0 is refused too.
long LFPhotoEditingController::operationSubTypeForKey(const std::string& key) const {
  if (!operationAttrs.is_object() || !operationAttrs.contains(key)) return 0;
  const Json& value = operationAttrs[key];
  if (value.is_number_integer()) return value.get<long>();
  std::fprintf(stderr, "The type corresponding to this key %s is LFPhotoEditOperationSubType\n",
               key.c_str());
  return 0;
}

// Returns nullopt for a missing key or a value that isn't an array; an empty array is still
// returned as an array.
std::optional<nlohmann::ordered_json> LFPhotoEditingController::operationArrayForKey(
    const std::string& key) const {
  if (!operationAttrs.is_object() || !operationAttrs.contains(key)) return std::nullopt;
  const Json& value = operationAttrs[key];
  if (value.is_array()) return value;
  std::fprintf(stderr, "The type corresponding to this key %s is NSArray\n", key.c_str());
  return std::nullopt;
}

// Accepts a JSON boolean or any number, where 0 is false and the rest true. A string or other type
// is logged and treated like a missing key.
bool LFPhotoEditingController::operationBOOLForKey(const std::string& key) const {
  if (!operationAttrs.is_object() || !operationAttrs.contains(key)) return isBoolKey(key);
  const Json& value = operationAttrs[key];
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  std::fprintf(stderr, "The type corresponding to this key %s is NSNumber\n", key.c_str());
  return isBoolKey(key);
}

// Both sides must be positive. The result decides whether the clip toolbar's cancel, finish and
// reset buttons serve the crop blocks or the ordinary editor.
bool LFPhotoEditingController::isCropMode() const {
  return option != nullptr && option->cropWidth > 0 && option->cropHeight > 0;
}

UIEdgeInsets LFPhotoEditingController::navigationSafeAreaInsets() const {
  Ref<UINavigationController> navigation = navigationController();
  // Asking isViewLoaded first keeps this getter from loading the navigation view as a side effect.
  // Without a loaded one the insets are zero, and the bars get their plain heights.
  if (navigation == nullptr || !navigation->isViewLoaded()) return {};
  return navigation->view()->safeAreaInsets();
}

void LFPhotoEditingController::viewDidLoad() {
  LFBaseEditingController::viewDidLoad();
  Ref<UINavigationController> navigation = navigationController();
  // On a device other than an iPad, a navigation controller presented as a page sheet stops the
  // setup here. The editing view and the bars then stay null, so the methods that use them need
  // another presentation style.
  if (UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPad &&
      presentingViewController() != nullptr && navigation != nullptr &&
      navigation->modalPresentationStyle() == UIModalPresentationPageSheet) {
    return;
  }
  // The order matters. The bottom bar's setup reaches the drawing and splash layers through the
  // editing view, configDefaultOperation presses items on the bottom bar, and configCropMode hides
  // that bar and opens clipping on what the earlier steps built.
  configScrollView();
  configCustomNaviBar();
  configBottomToolBar();
  configDefaultOperation();
  if (option != nullptr && option->cropWidth >= 1 && option->cropHeight >= 1) configCropMode();
}

void LFPhotoEditingController::configScrollView() {
  auto me = std::static_pointer_cast<LFPhotoEditingController>(self());
  const CGRect bounds = view()->bounds();
  editingView_ = lf_viewWithFrame<LFEditingView>(bounds);
  editingView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                    UIViewAutoresizingFlexibleHeight);
  editingView_->clippingDelegate = me;
  // The option says whether the user may choose a ratio and the view asks whether the ratio is
  // locked, hence the negation.
  editingView_->setFixedAspectRatio(!operationBOOLForKey(kCropCanRatioKey));
  LFGridView::ExtraList extra;
  if (auto list = operationArrayForKey(kCropExtraRatioKey)) {
    // Entries are [width, height] pairs.
    for (const Json& entry : *list) {
      // A malformed entry is skipped and the rest of the list still counts: [16, 9] becomes a
      // model of 16 by 9, while [16.5, 9] or [16] adds nothing.
      if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number_integer() ||
          !entry[1].is_number_integer()) {
        continue;
      }
      auto model = objc_new<ZVScaleSizeModel>();
      model->zv_aspectWidth = entry[0].get<int>();
      model->zv_aspectHeight = entry[1].get<int>();
      model->zv_autoAspectRatio = true;
      extra.push_back(model);
    }
  }
  editingView_->setExtraAspectRatioList(extra);

  singleTapRecognizer_ = objc_new<UITapGestureRecognizer>();
  singleTapRecognizer_->setDelegate(self());
  // The view holds the recognizer and the recognizer holds this handler, so a strong reference
  // here would keep the controller alive in a cycle.
  WeakRef<LFPhotoEditingController> weak = me;
  singleTapRecognizer_->addHandler([weak](const Ref<UIGestureRecognizer>& recognizer) {
    Ref<LFPhotoEditingController> controller = weak.lock();
    // Acting on the ended state alone makes one tap flip the bars once, even if the handler runs
    // for other states.
    if (controller != nullptr && recognizer->state() == UIGestureRecognizerStateEnded) {
      controller->singlePressed();
    }
  });
  view()->addGestureRecognizer(singleTapRecognizer_);
  view()->addSubview(editingView_);
  wireEditLayers();
  editingView_->setImage_durations(editImage_, durations_);

  // A restored edit brings its own filter and crop, so the defaults below are skipped rather than
  // laid over it. The data is dropped once handed over, because the editing view owns the edit
  // state from here on.
  if (!editData_.is_null()) {
    editingView_->setPhotoEditData(editData_);
    editData_ = nullptr;
    return;
  }
  if ((operationType & kFilter) != 0) {
    const long filter = operationSubTypeForKey(kFilterKey);
    // Options 400 to 411 become filter types 1 to 12: 400 gives 1 and 411 gives 12. Anything else
    // leaves the layer's filter as it is.
    if (filter >= 400 && filter <= 411) editLayers()->setFilterType(static_cast<int>(filter - 399));
  }
  if ((operationType & kCrop) != 0) {
    const long ratio = operationSubTypeForKey(kCropRatioKey);
    // Options 500 to 507 become ratio indexes 1 to 8, so 500 gives 1 and 507 gives 8. Index 0
    // means no ratio is selected. It is also used when the caller supplied extra ratios, so a
    // preset number is never applied to a custom list.
    const bool useRatio =
        ratio >= 500 && ratio <= 507 && editingView_->extraAspectRatioList().empty();
    editingView_->setDefaultAspectRatioIndex(useRatio ? static_cast<unsigned long>(ratio - 499)
                                                      : 0);
  }
}

void LFPhotoEditingController::configCustomNaviBar() {
  const double width = view()->bounds().size.width;
  topBar_ = lf_viewWithFrame<UIView>({{0, 0}, {width, naviHeight}});
  topBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
  topBar_->setBackgroundColor(UIColor::colorWithWhite_alpha(34 / 255.0, 0.9));
  // Half the bar height less 17, half the finish button's height of 34, centres that button: a bar
  // 44 high would give a top of 5.
  const double middle = naviHeight / 2 - 17;

  const std::string cancelTitle = LFME_localizedStringForKey("_LFME_cancelButtonTitle");
  auto measure = objc_new<UILabel>();
  measure->setFont(UIFont::systemFontOfSize(16));
  measure->setText(cancelTitle);
  // A label that is never shown measures the localized title. The huge limits keep the text from
  // wrapping, so the button is as wide as the title in the current language plus 30.
  const double textWidth = measure->sizeThatFits({1e6, 1e6}).width;
  Ref<UIButton> cancel = UIButton::buttonWithType(UIButtonTypeCustom);
  cancel->setFrame({{20, middle}, {textWidth + 30, 40}});
  cancel->setBackgroundColor(UIColor::clearColor());
  cancel->setTitle_forState(cancelTitle, UIControlStateNormal);
  cancel->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  cancel->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  cancel->titleLabel()->setTextAlignment(NSTextAlignmentLeft);
  // Both button handlers share this weak reference, since the buttons belong to the controller's
  // own view tree.
  WeakRef<LFPhotoEditingController> weak =
      std::static_pointer_cast<LFPhotoEditingController>(self());
  cancel->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (auto me = weak.lock()) me->cancelButtonClick();
      },
      UIControlEventTouchUpInside);
  topBar_->addSubview(cancel);

  Ref<UIButton> finish = UIButton::buttonWithType(UIButtonTypeCustom);
  // The 60-wide button ends 12 from the right edge: in a view 375 wide it starts at 303.
  finish->setFrame({{width - 60 - 12, middle}, {60, 34}});
  finish->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
  finish->setTitle_forState(LFME_localizedStringForKey("_LFME_oKButtonTitle"),
                            UIControlStateNormal);
  finish->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  finish->layer()->setCornerRadius(5);
  finish->setBackgroundColor(
      UIColor::colorWithRed_green_blue_alpha(3 / 255.0, 184 / 255.0, 89 / 255.0, 1));
  finish->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (auto me = weak.lock()) me->finishButtonClick();
      },
      UIControlEventTouchUpInside);
  topBar_->addSubview(finish);
  view()->addSubview(topBar_);
  // The bar is hidden rather than made transparent because changedBarStateWithAnimated rewrites
  // alpha on each change and would make a transparent bar visible again.
  if (option != nullptr && option->crop.is_object() && isCropMode()) topBar_->setHidden(true);
}

void LFPhotoEditingController::configBottomToolBar() {
  // Tool bits and toolbar items are separate sets of flags, so the mask is translated through
  // kToolItems. Bits with no entry there are ignored, which is why a mask with all bits set is
  // harmless.
  unsigned long type = 0;
  for (const auto& [bit, item] : kToolItems) {
    if ((operationType & bit) != 0) type |= item;
  }
  const CGRect bounds = view()->bounds();
  // Two rows fit in the bar, and the bottom safe area is added below them. The flexible top margin
  // keeps the bar at the bottom edge when the view is resized.
  const double height = 2 * LFEditToolbar::kRowHeight + navigationSafeAreaInsets().bottom;
  edit_toolBar_ = LFEditToolbar::toolbarWithType_frame(
      type, {{0, bounds.size.height - height}, {bounds.size.width, height}});
  edit_toolBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                     UIViewAutoresizingFlexibleTopMargin);
  edit_toolBar_->delegate = std::static_pointer_cast<LFPhotoEditingController>(self());
  if ((operationType & kDraw) != 0) {
    const long color = operationSubTypeForKey(kDrawColorKey);
    // Colours 1 to 14 become indexes 0 to 13, and anything else, including a missing option,
    // selects index 2. The colour is then passed to the drawing layer, so the first stroke matches
    // the swatch shown.
    edit_toolBar_->setDrawColorIndex(color >= 1 && color <= 14 ? static_cast<int>(color - 1) : 2);
    editLayers()->drawView()->setLineColor(edit_toolBar_->drawColor());
    const long brush = operationSubTypeForKey(kDrawBrushKey);
    if (brush >= 50 && brush <= 56) {
      // The first four brushes have no variant, and those from 54 on share brush 4 with a variant
      // number. So 51 gives brush 1 variant 0, 54 gives brush 4 variant 0, and 56 gives brush 4
      // variant 2.
      const long index = brush - 50;
      edit_toolBar_->setBrush(std::min(index, 4L), index > 4 ? index - 4 : 0);
    }
  }
  if ((operationType & kSplash) != 0) {
    const long kind = operationSubTypeForKey(kSplashKey);
    // Kinds 300 to 302 become rows 0 to 2; any other value keeps the toolbar's own choice.
    if (kind >= 300 && kind <= 302) {
      edit_toolBar_->selectSplashIndex(static_cast<int>(kind - 300));
    }
    // Brushes for all kinds are prepared whatever is preselected. This must follow the creation of
    // the toolbar, which shows the waiting state for each kind.
    prepareSplashBrushes();
  }
  view()->addSubview(edit_toolBar_);
}

void LFPhotoEditingController::configDefaultOperation() {
  if (initSelectedOperationType == 0) return;
  // Succeeds when a tool is both enabled and requested, and then removes its request. It changes
  // state, so testing a tool also uses it up.
  auto picked = [this](std::uint64_t bit) {
    if ((operationType & bit) == 0 || (initSelectedOperationType & bit) == 0) return false;
    initSelectedOperationType &= ~bit;
    return true;
  };
  // Crop goes first and returns with the other requests still pending. With crop and draw
  // requested, this call opens crop; when the clip tool closes, closeClipTool calls again and draw
  // is selected.
  if (picked(kCrop)) {
    edit_toolBar_->selectMainMenuIndex(LFEditToolbar::kCrop);
    return;
  }
  for (const auto& [bit, item] : kToolItems) {
    if (bit == kCrop || !picked(bit)) continue;
    edit_toolBar_->selectMainMenuIndex(item);
    break;
  }
  // At most one tool besides crop is opened, and the first match in kToolItems order wins.
  // Clearing the rest makes later calls return at once.
  initSelectedOperationType = 0;
}

void LFPhotoEditingController::configCropMode() {
  // The caller has already checked option for null. A rejected crop is reported through the
  // failure block and leaves the ordinary editor set up as it was.
  if (!option->isCropValidWithMaxSide(cropMaxSide)) {
    // A crop larger than the application allows is never shown.
    failCrop();
    return;
  }
  editingView_->setController(std::static_pointer_cast<LFPhotoEditingController>(self()));
  auto model = objc_new<ZVScaleSizeModel>();
  model->zv_aspectWidth =
      ZVScaleSizeModel::aspectWidth_height(option->cropWidth, option->cropHeight);
  model->zv_aspectHeight =
      ZVScaleSizeModel::aspectHeight_width(option->cropWidth, option->cropHeight);
  model->zv_aspectDelimiter = ":";
  model->zv_autoAspectRatio = false;
  // The list now holds just the requested ratio, replacing any custom ones. Indexes count from 1
  // because 0 means no ratio, so 1 selects this model, and fixing the ratio keeps the user from
  // leaving it.
  editingView_->setExtraAspectRatioList({model});
  editingView_->setAspectRatioIndex(1);
  editingView_->setFixedAspectRatio(true);
  // As with the top bar, hiding is used because later bar changes rewrite alpha.
  edit_toolBar_->setHidden(true);
  changeClipMenu(true);
  editingView_->setClipping_animated(true, true);
}

// Builds the bar on first use, but also resets its buttons on every call: reset is disabled and
// the ratio highlight follows the editing view. Callers that want another state must set it after
// calling this, and code that must not disturb the buttons uses the field instead.
Ref<LFClipToolbar> LFPhotoEditingController::edit_clipping_toolBar() {
  if (edit_clipping_toolBar_ == nullptr) {
    const UIEdgeInsets safe = navigationSafeAreaInsets();
    const CGRect bounds = view()->bounds();
    const double height = safe.bottom + 44;
    edit_clipping_toolBar_ = lf_viewWithFrame<LFClipToolbar>(
        {{0, bounds.size.height - height}, {bounds.size.width, height}});
    // The bar starts transparent so that the first animated showing fades in.
    edit_clipping_toolBar_->setAlpha(0);
    edit_clipping_toolBar_->delegate = self();
    edit_clipping_toolBar_->dataSource = self();
    // The mask view exists only where there are safe area insets, so other methods check it for
    // null before use.
    if (safe != UIEdgeInsets{}) {
      safeAreaMaskView_ = lf_viewWithFrame<LFSafeAreaMaskView>(bounds);
      safeAreaMaskView_->setMaskRect(editingView_->frame());
      const auto& siblings = view()->subviews();
      long index = 0;
      for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] == editingView_) index = static_cast<long>(i);
      }
      // Inserting at the editing view's own index pushes that view up by one, which places the
      // mask directly beneath it.
      view()->insertSubview_atIndex(safeAreaMaskView_, index);
    }
  }
  edit_clipping_toolBar_->setEnableReset(false);
  edit_clipping_toolBar_->setSelectAspectRatio(editingView_->aspectRatioIndex() != 0);
  return edit_clipping_toolBar_;
}

void LFPhotoEditingController::changeClipMenu_animated(bool show, bool animated) {
  if (show) {
    // While clipping, touches must move the picture and not draw or drag stickers, so the layers
    // stop taking them. The tap recognizer is switched off below for a similar reason: a tap would
    // bring the main bars back over the clip toolbar.
    editingView_->clippingView()->zoomingView()->setUserInteractionEnabled(false);
    Ref<LFClipToolbar> toolbar = edit_clipping_toolBar();
    view()->addSubview(toolbar);
    if (animated) {
      UIView::animateWithDuration_animations(kBarAnimation, [toolbar] { toolbar->setAlpha(1); });
    } else {
      toolbar->setAlpha(1);
    }
    if (safeAreaMaskView_ != nullptr) safeAreaMaskView_->setShowMaskLayer(true);
    singleTapRecognizer_->setEnabled(false);
  } else {
    // Closing a menu that isn't on screen does nothing. Without this check the call at the end
    // would flip the main bars' visibility although nothing had closed.
    if (edit_clipping_toolBar_ == nullptr || edit_clipping_toolBar_->superview() == nullptr) {
      return;
    }
    editingView_->clippingView()->zoomingView()->setUserInteractionEnabled(true);
    singleTapRecognizer_->setEnabled(true);
    if (safeAreaMaskView_ != nullptr) safeAreaMaskView_->setShowMaskLayer(false);
    // The animation blocks hold the toolbar themselves, so it lasts until it has been removed.
    Ref<LFClipToolbar> toolbar = edit_clipping_toolBar_;
    if (animated) {
      UIView::animateWithDuration_animations_completion(
          kBarAnimation, [toolbar] { toolbar->setAlpha(0); },
          [toolbar](bool) { toolbar->removeFromSuperview(); });
    } else {
      toolbar->removeFromSuperview();
    }
  }
  // This flips the shared flag and does not set it, so showing and closing must alternate: opening
  // the clip menu hides visible main bars, and closing it brings them back.
  singlePressedWithAnimated(animated);
}

void LFPhotoEditingController::closeClipTool() {
  changeClipMenu(false);
  edit_clipping_toolBar()->setSelectAspectRatio(editingView_->aspectRatioIndex() != 0);
  // Opens the next tool requested at start, if one is still pending behind crop.
  configDefaultOperation();
}

void LFPhotoEditingController::lf_clipToolbarDidCancel(const Ref<LFClipToolbar>&) {
  if (isCropMode()) {
    // The cancel callback is copied and stays in the manager, unlike the success and failure
    // blocks. It receives this controller, and nothing else changes here.
    auto cancel = ZVTZImageManager::manager()->cropCancelCallback;
    if (cancel) cancel(self());
    return;
  }
  // With crop as the only tool there is no main screen to fall back to, so cancelling the crop
  // cancels the whole editor. Otherwise just the clipping is undone and the other tools return.
  if (initSelectedOperationType == 0 && operationType == kCrop && defaultOperationType == kCrop) {
    cancelButtonClick();
    return;
  }
  editingView_->cancelClipping(true);
  closeClipTool();
}

// The block is swapped for null under the lock, so a second call finds nothing to run. It is
// called after the lock is released because the mutex isn't recursive, and a block that led back
// here would otherwise deadlock.
void LFPhotoEditingController::failCrop() {
  std::function<void(Ref<NSError>)> fail;
  {
    std::lock_guard lock(cropBlocksLock());
    fail = std::exchange(ZVTZImageManager::manager()->cropFailCallback, nullptr);
  }
  if (fail) fail(cropError());
}

// Renders the picture and builds the edit result on a global queue; `done` runs there, with
// nil when there is nothing to render.
void LFPhotoEditingController::renderResult(const std::function<void(Ref<LFPhotoEdit>)>& done) {
  Json data = editingView_->photoEditData();
  if (data.is_null()) {
    // With no edit data, done runs directly on the caller's thread before this method returns. A
    // callback that needs the main thread must therefore switch to it in either case.
    done(nullptr);
    return;
  }
  // The picture and durations are copied into the closures, so the result matches the state at
  // this call and doesn't depend on the controller still existing.
  Ref<UIImage> original = editImage_;
  std::vector<double> durations = durations_;
  editingView_->createEditImage([done, data, original, durations](Ref<UIImage> image) {
    dispatch_async(
        dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
        [done, data, original, durations, image] {
          done(LFPhotoEdit::editWithImage_preview_durations_data(original, image, durations, data));
        });
  });
}

void LFPhotoEditingController::lf_clipToolbarDidFinish(const Ref<LFClipToolbar>&) {
  if (isCropMode()) {
    if (editingView_->photoEditData().is_null()) {
      failCrop();
      return;
    }
    // This closure captures nothing from the controller, which may be gone by the time the render
    // ends. That is why it takes the failure block from the manager itself and doesn't call
    // failCrop. The blocks run on the thread that delivers the result, normally a global queue.
    renderResult([](Ref<LFPhotoEdit> edit) {
      Ref<UIImage> preview = edit != nullptr ? edit->editPreviewImage : nullptr;
      if (preview == nullptr) {
        std::function<void(Ref<NSError>)> fail;
        {
          std::lock_guard lock(cropBlocksLock());
          fail = std::exchange(ZVTZImageManager::manager()->cropFailCallback, nullptr);
        }
        if (fail) fail(cropError());
        return;
      }
      std::function<void(Ref<UIImage>)> success;
      {
        // Taken under the same lock and called outside it, as in failCrop, so two finish taps
        // deliver one success.
        std::lock_guard lock(cropBlocksLock());
        success = std::exchange(ZVTZImageManager::manager()->cropSuccessCallback, nullptr);
      }
      if (success) success(preview);
    });
    return;
  }
  // When other tools are in use, the crop is kept and the user returns to the main bars.
  if (initSelectedOperationType != 0 || operationType != kCrop || defaultOperationType != kCrop) {
    editingView_->setClipping_animated(false, true);
    closeClipTool();
    return;
  }
  // A crop-only editor finishes straight away. Clipping ends without animation because
  // finishButtonClick reads the edit data immediately afterwards.
  editingView_->setClipping_animated(false, false);
  finishButtonClick();
}

void LFPhotoEditingController::lf_clipToolbarDidReset(const Ref<LFClipToolbar>&) {
  const Ref<UIImage> original = ZVTZImageManager::manager()->originalEditImage;
  // In crop mode a stored original replaces the current picture. Clipping is switched off for the
  // exchange and on again at the end, so it starts anew from the reset view.
  const bool restored = isCropMode() && original != nullptr;
  if (restored) {
    editingView_->setImage_durations(original, {});
    editingView_->setClipping(false);
  }
  editingView_->reset();
  Ref<LFClipToolbar> toolbar = edit_clipping_toolBar();
  // canReset is read after the reset, and it overrides the disabled state that fetching the
  // toolbar has just set.
  toolbar->setEnableReset(editingView_->canReset());
  toolbar->setSelectAspectRatio(false);
  if (restored) editingView_->setClipping_animated(true, true);
}

void LFPhotoEditingController::lf_clipToolbarDidRotate(const Ref<LFClipToolbar>&) {
  editingView_->rotate();
  // Fetching the toolbar turns its reset button off, so the real state has to be written back
  // after each rotation.
  edit_clipping_toolBar()->setEnableReset(editingView_->canReset());
}

void LFPhotoEditingController::lf_clipToolbarDidAspectRatio(const Ref<LFClipToolbar>& toolbar) {
  if (toolbar == nullptr) return;
  // The button works as a toggle: a highlighted one drops the ratio without asking, and a plain
  // one opens the list of ratios.
  if (toolbar->selectAspectRatio()) {
    toolbar->setSelectAspectRatio(false);
    editingView_->setAspectRatioIndex(0);
    return;
  }
  showAspectRatioSheet(toolbar);
}

void LFPhotoEditingController::showAspectRatioSheet(const Ref<LFClipToolbar>& toolbar) {
  auto sheet = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      "", "", UIAlertControllerStyleActionSheet);
  // The action handlers live as long as the sheet, so weak references keep the sheet from
  // prolonging the life of the controller or the toolbar.
  WeakRef<LFPhotoEditingController> weak =
      std::static_pointer_cast<LFPhotoEditingController>(self());
  WeakRef<LFClipToolbar> weakBar = toolbar;
  sheet->addAction(UIAlertAction::actionWithTitle_style_handler(
      LFME_localizedStringForKey("_LFME_cancelButtonTitle"), UIAlertActionStyleCancel,
      [weak, weakBar](const Ref<UIAlertAction>&) {
        auto me = weak.lock();
        if (auto bar = weakBar.lock()) bar->setSelectAspectRatio(false);
        if (me != nullptr) me->editingView_->setAspectRatioIndex(0);
      }));
  // Without descriptions the sheet shows just the cancel action.
  const auto descs = editingView_->aspectRatioDescs().value_or(std::vector<std::string>{});
  for (std::size_t i = 0; i < descs.size(); ++i) {
    sheet->addAction(UIAlertAction::actionWithTitle_style_handler(
        LFME_localizedStringForKey(descs[i]), UIAlertActionStyleDefault,
        [weak, weakBar, i](const Ref<UIAlertAction>&) {
          auto me = weak.lock();
          if (auto bar = weakBar.lock()) bar->setSelectAspectRatio(true);
          // Ratio indexes start at 1 since 0 means no ratio, so the first description, at i = 0,
          // selects index 1.
          if (me != nullptr) me->editingView_->setAspectRatioIndex(i + 1);
        }));
  }
  // UIKit raises an exception when an action sheet is shown on an iPad without an anchor, so the
  // popover points at the tapped button. Its rectangle is given in the toolbar's own coordinates,
  // which is why the toolbar is the source view.
  if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad) {
    sheet->setModalPresentationStyle(UIModalPresentationPopover);
    if (auto popover = sheet->popoverPresentationController()) {
      popover->setSourceView(toolbar);
      popover->setSourceRect(toolbar->clickViewRect());
    }
  }
  presentViewController_animated_completion(sheet, true, nullptr);
}

bool LFPhotoEditingController::lf_clipToolbarCanRotate(const Ref<LFClipToolbar>&) {
  return operationBOOLForKey(kCropCanRotateKey);
}

bool LFPhotoEditingController::lf_clipToolbarCanAspectRatio(const Ref<LFClipToolbar>&) {
  // Crop mode takes its ratio from the option, so the button is refused whatever the attributes
  // say.
  if (isCropMode()) return false;
  return operationBOOLForKey(kCropCanRatioKey);
}

void LFPhotoEditingController::refreshViewController(const Ref<UIImage>& image) {
  // The empty durations treat the new picture as a still one. The clipping view is reset before
  // clipping starts again, so the session begins from a fresh state.
  editingView_->setImage_durations(image, {});
  editingView_->clippingView()->reset();
  editingView_->setClipping_animated(true, true);
}

void LFPhotoEditingController::finishButtonClick() {
  showProgressHUD();
  WeakRef<LFPhotoEditingController> weak =
      std::static_pointer_cast<LFPhotoEditingController>(self());
  auto deliver = [weak](Ref<LFPhotoEdit> edit) {
    // The result may arrive on a global queue, so the delegate call and the progress indicator are
    // moved to the main one. If the editor has been released by then, the result is dropped. The
    // edit can be null, which tells the delegate that there was nothing to render.
    dispatch_async(dispatch_get_main_queue(), [weak, edit] {
      Ref<LFPhotoEditingController> me = weak.lock();
      if (me == nullptr) return;
      UIDelegateTell(me->delegate.lock(), "lf_PhotoEditingController:didFinishPhotoEdit:", me,
                     edit);
      me->hideProgressHUD();
    });
  };
  renderResult(deliver);
}

void LFPhotoEditingController::cancelButtonClick() {
  auto me = std::static_pointer_cast<LFPhotoEditingController>(self());
  Ref<NSObject> listener = delegate.lock();
  // The call reports whether the delegate answered. The second selector is a fallback that passes
  // a null edit, so a delegate with both methods hears about the cancel once.
  if (UIDelegateTell(listener, "lf_PhotoEditingControllerDidCancel:", me)) return;
  UIDelegateTell(listener, "lf_PhotoEditingController:didCancelPhotoEdit:", me, Ref<LFPhotoEdit>());
}

void LFPhotoEditingController::singlePressedWithAnimated(bool animated) {
  auto layers = editLayers();
  // Taps are ignored during a stroke, because the stroke handlers control the bars then and a flip
  // would work against them.
  if (layers->drawView()->isDrawing() || layers->splashView()->isDrawing()) return;
  isHideNaviBar_ = !isHideNaviBar_;
  changedBarStateWithAnimated(animated);
}

void LFPhotoEditingController::changedBarStateWithAnimated(bool animated) {
  // A pending restore is cancelled before anything else; otherwise it could fire later and bring
  // back bars that this change has just hidden.
  if (delayCancelBlock_) delayCancelBlock_(true);
  delayCancelBlock_ = nullptr;
  // Any change of the bars closes the sticker and filter bars. Code that opens one of them must
  // therefore change the main bars first and open it afterwards.
  changeStickerMenu_animated(false, animated);
  changeFilterMenu_animated(false, animated);
  const double alpha = isHideNaviBar_ ? 0 : 1;
  Ref<UIView> top = topBar_;
  Ref<UIView> bar = edit_toolBar_;
  // The views are captured by value and tested for null, so this also works before the bars have
  // been built.
  auto apply = [top, bar, alpha] {
    if (top != nullptr) top->setAlpha(alpha);
    if (bar != nullptr) bar->setAlpha(alpha);
  };
  if (animated) {
    UIView::animateWithDuration_animations(kBarAnimation, apply);
  } else {
    apply();
  }
}

bool LFPhotoEditingController::gestureRecognizer_shouldReceiveTouch(const Ref<UIGestureRecognizer>&,
                                                                    const Ref<UITouch>& touch) {
  Ref<UIView> touched = touch != nullptr ? touch->view() : nullptr;
  // Only touches inside the editing view count, so a tap on a toolbar, which is a sibling view,
  // doesn't also flip the bars.
  return touched != nullptr && editingView_ != nullptr && touched->isDescendantOfView(editingView_);
}

void LFPhotoEditingController::fadeClipToolbar(double alpha) {
  // Uses the field and not edit_clipping_toolBar(), which would build the bar when missing and
  // reset its buttons.
  if (edit_clipping_toolBar_ == nullptr) return;
  Ref<LFClipToolbar> toolbar = edit_clipping_toolBar_;
  UIView::animateWithDuration_animations(kBarAnimation,
                                         [toolbar, alpha] { toolbar->setAlpha(alpha); });
}

void LFPhotoEditingController::lf_EditingViewWillBeginEditing(LFEditingView&) {
  // The clip bar and the mask step aside while the user adjusts the crop, and
  // lf_EditingViewDidEndEditing restores both.
  fadeClipToolbar(0);
  if (safeAreaMaskView_ != nullptr) safeAreaMaskView_->setShowMaskLayer(false);
}

void LFPhotoEditingController::lf_EditingViewDidEndEditing(LFEditingView&) {
  fadeClipToolbar(1);
  if (safeAreaMaskView_ != nullptr) safeAreaMaskView_->setShowMaskLayer(true);
  // Whether there is something to reset is known once the gestures have settled, so the button is
  // updated here and not during them.
  edit_clipping_toolBar()->setEnableReset(editingView_->canReset());
}

void LFPhotoEditingController::lf_EditingViewDidAppearClip(LFEditingView&) {
  edit_clipping_toolBar()->setEnableReset(editingView_->canReset());
}

// The path to all the edit layers. It needs the editing view, so it may be used only after
// configScrollView has created it.
Ref<LFZoomingView> LFPhotoEditingController::editLayers() const {
  return editingView_->clippingView()->zoomingView();
}

void LFPhotoEditingController::lf_editToolbar_mainDidSelectAtIndex(LFEditToolbar&,
                                                                   unsigned long item) {
  auto layers = editLayers();
  // Choosing any tool first drops the sticker selection, so no active frame stays behind while
  // another tool works.
  layers->stickerView()->deactivateStickerView();
  switch (item) {
    case LFEditToolbar::kDraw:
      // Draw and splash exclude each other because both take the finger. Choosing the active tool
      // again turns it off, which gives panning back to the outer scroll view.
      layers->setSplashEnable(false);
      layers->setDrawEnable(!layers->drawEnable());
      break;
    case LFEditToolbar::kSticker:
      // The main bars are flipped before the sticker bar opens. In the reverse order the flip
      // would close the bar just opened, since changedBarStateWithAnimated dismisses it; the
      // filter case follows the same order.
      singlePressed();
      changeStickerMenu_animated(true, true);
      break;
    case LFEditToolbar::kText:
      // A null item means new text; an existing one arrives through the sticker layer's
      // selectionChanged.
      showTextBarController(nullptr);
      break;
    case LFEditToolbar::kSplash:
      layers->setDrawEnable(false);
      layers->setSplashEnable(!layers->splashEnable());
      break;
    case LFEditToolbar::kCrop:
      editingView_->setClipping_animated(true, true);
      changeClipMenu(true);
      break;
    case LFEditToolbar::kFilter:
      singlePressed();
      changeFilterMenu_animated(true, true);
      break;
    default:
      break;
  }
  // The outer scroll view keeps only its pinch while a layer takes the finger.
  editingView_->panGestureRecognizer()->setEnabled(
      !editingView_->isClipping() && !layers->drawEnable() && !layers->splashEnable());
}

void LFPhotoEditingController::lf_editToolbar_subDidRevokeAtIndex(LFEditToolbar&,
                                                                  unsigned long item) {
  if (item == LFEditToolbar::kDraw) editLayers()->drawView()->undo();
  if (item == LFEditToolbar::kSplash) editLayers()->splashView()->undo();
}

bool LFPhotoEditingController::lf_editToolbar_canRevokeAtIndex(LFEditToolbar&, unsigned long item) {
  if (item == LFEditToolbar::kDraw) return editLayers()->drawView()->canUndo();
  if (item == LFEditToolbar::kSplash) return editLayers()->splashView()->canUndo();
  return false;
}

void LFPhotoEditingController::lf_editToolbar_subDidSelectAtIndexPath(LFEditToolbar&, long section,
                                                                      long row) {
  // The section is the toolbar item, and here just the splash rows choose something. Drawing
  // colours come through lf_editToolbar_drawColorDidChange.
  if (section == static_cast<long>(LFEditToolbar::kSplash)) {
    editLayers()->splashView()->setSplashKind(static_cast<int>(row));
  }
}

void LFPhotoEditingController::lf_editToolbar_drawColorDidChange(LFEditToolbar&,
                                                                 const Ref<UIColor>& color) {
  editLayers()->drawView()->setLineColor(color);
}

void LFPhotoEditingController::wireEditLayers() {
  auto layers = editLayers();
  // The layers sit in the controller's view tree and keep these callbacks, so all of them hold the
  // controller weakly to avoid a cycle.
  WeakRef<LFPhotoEditingController> weak =
      std::static_pointer_cast<LFPhotoEditingController>(self());
  layers->drawView()->drawBegan = [weak] {
    if (auto me = weak.lock()) me->hideBarsForStroke();
  };
  layers->drawView()->drawEnded = [weak] {
    if (auto me = weak.lock()) me->restoreBarsAfterStroke(LFEditToolbar::kDraw);
  };
  layers->splashView()->drawBegan = [weak] {
    if (auto me = weak.lock()) me->hideBarsForStroke();
  };
  layers->splashView()->drawEnded = [weak] {
    if (auto me = weak.lock()) me->restoreBarsAfterStroke(LFEditToolbar::kSplash);
  };
  layers->stickerView()->movingChanged = [weak](bool moving) {
    auto me = weak.lock();
    if (me == nullptr) return;
    // The bars are hidden while a sticker is dragged and return when the drag ends.
    me->isHideNaviBar_ = moving;
    me->changedBarState();
  };
  layers->stickerView()->selectionChanged = [weak](const Ref<LFStickerItem>& item, bool active) {
    auto me = weak.lock();
    if (me == nullptr) return;
    me->isHideNaviBar_ = false;
    me->changedBarState();
    if (active && item != nullptr && item->isText()) {
      // The selected text gives up its active frame while it is edited in the text bar;
      // lf_textBarControllerDidCancel activates it again when the bar closes.
      me->editLayers()->stickerView()->deactivateStickerView();
      me->showTextBarController(item);
    }
  };
}

void LFPhotoEditingController::hideBarsForStroke() {
  // Changing the bars also cancels a pending restore, so a stroke begun within a second of the
  // last keeps them hidden without a flicker.
  isHideNaviBar_ = true;
  changedBarState();
}

// The bars come back a second after the last stroke; a new stroke replaces the pending
// restore.
void LFPhotoEditingController::restoreBarsAfterStroke(unsigned long item) {
  // A finished stroke can enable undo for its tool but doesn't disable it here.
  if (lf_editToolbar_canRevokeAtIndex(*edit_toolBar_, item)) {
    edit_toolBar_->setRevokeEnabled(item, true);
  }
  if (delayCancelBlock_) delayCancelBlock_(true);
  WeakRef<LFPhotoEditingController> weak =
      std::static_pointer_cast<LFPhotoEditingController>(self());
  // The returned canceller is kept so that later bar changes can stop the restore. When the block
  // does fire, changedBarState clears the field, so no used canceller is left.
  delayCancelBlock_ = lf_dispatch_block_t(1.0, [weak] {
    auto me = weak.lock();
    if (me == nullptr) return;
    me->isHideNaviBar_ = false;
    me->changedBarState();
  });
}

void LFPhotoEditingController::prepareSplashBrushes() {
  Ref<UIImage> picture = editImage_;
  if (picture == nullptr) return;
  // Brushes are made for the size at which the picture fits the view, and that size is part of the
  // cache key, so a different canvas size looks up its own brush.
  const CGSize canvas = lf::fitRect(picture->size(), view()->bounds()).size;
  WeakRef<LFPhotoEditingController> weak =
      std::static_pointer_cast<LFPhotoEditingController>(self());
  for (int kind = 0; kind < LFEditToolbar::kSplashKinds; ++kind) {
    // A cached brush is set at once and its kind never shows the waiting state.
    if (Ref<UIImage> cached =
            LFBrushCache::share().objectForKey(LFBrushMaker::cacheKey(kind, canvas))) {
      editLayers()->splashView()->setBrush(kind, cached);
      continue;
    }
    edit_toolBar_->setSplashWait(true, kind);
    // Making a brush needs the whole picture, so it runs off the main thread. The closure holds
    // the picture but not the controller, so closing the editor doesn't wait for it; the inner
    // step returns to the main queue because it touches views.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [weak, picture, canvas, kind] {
                     Ref<UIImage> brush = LFBrushMaker::brush(picture, canvas, kind);
                     dispatch_async(dispatch_get_main_queue(), [weak, brush, kind] {
                       auto me = weak.lock();
                       if (me == nullptr) return;
                       me->editLayers()->splashView()->setBrush(kind, brush);
                       me->edit_toolBar_->setSplashWait(false, kind);
                     });
                   });
  }
}

CGRect LFPhotoEditingController::visibleLayerRect() const {
  // Converts the visible area into the layers' coordinates, so new stickers and text are placed
  // relative to what the user sees while zoomed. If the layers are scaled by 2, a view 400 wide
  // covers 200 of their units.
  return editingView_->convertRect_toView(editingView_->bounds(), editLayers());
}

void LFPhotoEditingController::changeStickerMenu_animated(bool show, bool animated) {
  const CGRect bounds = view()->bounds();
  if (show) {
    if (stickerBar_ == nullptr) {
      const double height = 370 + navigationSafeAreaInsets().bottom;
      // The bar starts just below the view and slides up. It receives the resources saved from the
      // previous bar, so reopening can reuse them.
      stickerBar_ = LFStickerBar::barWithFrame_resource_groups(
          {{0, bounds.size.height}, {bounds.size.width, height}}, stickerBarCacheResource_,
          operationArrayForKey("LFPhotoEditStickerContentsAttributeName").value_or(Json()));
      stickerBar_->delegate = std::static_pointer_cast<LFPhotoEditingController>(self());
    }
    Ref<LFStickerBar> bar = stickerBar_;
    view()->addSubview(bar);
    auto moveIn = [bar, bounds] {
      CGRect frame = bar->frame();
      frame.origin.y = bounds.size.height - frame.size.height;
      bar->setFrame(frame);
    };
    animated ? UIView::animateWithDuration_animations(kBarAnimation, moveIn) : moveIn();
    return;
  }
  // This runs on every bar change, so returning early when no sticker bar is shown is the usual
  // case.
  if (stickerBar_ == nullptr || stickerBar_->superview() == nullptr) return;
  // The field is cleared before the slide-out begins. A request to show stickers during the
  // animation then builds a new bar and doesn't reuse the one about to be removed.
  Ref<LFStickerBar> bar = std::exchange(stickerBar_, nullptr);
  stickerBarCacheResource_ = bar->cacheResources();
  auto moveOut = [bar, bounds] {
    CGRect frame = bar->frame();
    frame.origin.y = bounds.size.height;
    bar->setFrame(frame);
  };
  if (!animated) {
    bar->removeFromSuperview();
    return;
  }
  UIView::animateWithDuration_animations_completion(kBarAnimation, moveOut,
                                                    [bar](bool) { bar->removeFromSuperview(); });
}

Ref<UIImage> LFPhotoEditingController::filterSmallImage() {
  // The small picture is made once and kept. With no picture the result is null.
  if (filterSmallImage_ != nullptr || editImage_ == nullptr) return filterSmallImage_;
  const double pictureWidth = editImage_->size().width;
  if (pictureWidth <= 0) return nullptr;
  // The width is 100 points in pixels, but no more than the picture has. At scale 3 a 4000 by 3000
  // picture gives 300 by 225, while one 50 wide stays at 50. The width check above prevents a
  // division by zero, and a very flat picture still gets a height of 1.
  const double width = std::min(100 * UIScreen::mainScreen()->scale(), pictureWidth);
  const auto height = static_cast<long>(editImage_->size().height * width / pictureWidth);
  filterSmallImage_ = LFImageRender::decodedCopy(
      editImage_->imageByScalingToPixelSize(static_cast<long>(width), std::max(height, 1L)));
  return filterSmallImage_;
}

void LFPhotoEditingController::changeFilterMenu_animated(bool show, bool animated) {
  const CGRect bounds = view()->bounds();
  if (show) {
    if (filterBar_ == nullptr) {
      std::vector<int> types;
      for (int type = 0; type < LFFilter::kCount; ++type) types.push_back(type);
      Ref<UIImage> source = filterSmallImage();
      filterBar_ = LFFilterBar::barWithFrame_defaultType_types(
          {{0, bounds.size.height}, {bounds.size.width, 100 + navigationSafeAreaInsets().bottom}},
          editLayers()->filterType(), types, cancelButtonTitleColorNormal(),
          oKButtonTitleColorNormal(), std::static_pointer_cast<LFPhotoEditingController>(self()),
          [source](int type) { return LFFilter::apply(source, type); });
    }
    Ref<LFFilterBar> bar = filterBar_;
    view()->addSubview(bar);
    auto moveIn = [bar, bounds] {
      CGRect frame = bar->frame();
      frame.origin.y = bounds.size.height - frame.size.height;
      bar->setFrame(frame);
    };
    animated ? UIView::animateWithDuration_animations(kBarAnimation, moveIn) : moveIn();
    return;
  }
  if (filterBar_ == nullptr || filterBar_->superview() == nullptr) return;
  // Cleared before the animation for the same reason as the sticker bar.
  Ref<LFFilterBar> bar = std::exchange(filterBar_, nullptr);
  if (!animated) {
    bar->removeFromSuperview();
    return;
  }
  UIView::animateWithDuration_animations_completion(
      kBarAnimation,
      [bar, bounds] {
        CGRect frame = bar->frame();
        frame.origin.y = bounds.size.height;
        bar->setFrame(frame);
      },
      [bar](bool) { bar->removeFromSuperview(); });
}

void LFPhotoEditingController::lf_stickerBar_didSelectImage(LFStickerBar&,
                                                            const Ref<UIImage>& image) {
  if (image != nullptr) {
    editLayers()->stickerView()->createStickerItem(LFStickerItem::itemWithImage(image),
                                                   visibleLayerRect());
  }
  // A null image adds nothing but still gets here: the flip brings the main bars back, and that
  // change closes the sticker bar.
  singlePressed();
}

void LFPhotoEditingController::lf_filterBar_didSelectType(LFFilterBar&, int type) {
  editLayers()->setFilterType(type);
}

std::string LFPhotoEditingController::lf_filterBarName_type(int type) {
  const std::string name = LFFilter::name(type);
  // A filter without a name gets an empty label and no lookup of an incomplete key.
  return name.empty() ? "" : LFME_localizedStringForKey("_LFME_filter_" + name);
}

Ref<LFTextBar> LFPhotoEditingController::textBar() const {
  if (!isViewLoaded()) return nullptr;
  // The text bar isn't stored in a field; it is found among the subviews by its tag. The check
  // before this keeps the search from loading the view, and the casts are needed because view()
  // can't be called on a const object.
  for (const auto& child : std::const_pointer_cast<UIViewController>(
                               std::static_pointer_cast<const UIViewController>(self()))
                               ->view()
                               ->subviews()) {
    if (child->tag() == LFTextBar::kTag) return std::dynamic_pointer_cast<LFTextBar>(child);
  }
  return nullptr;
}

void LFPhotoEditingController::showTextBarController(const Ref<LFStickerItem>& text) {
  // One text bar at a time: a second request is ignored, even while the first is still sliding
  // out.
  if (textBar() != nullptr) return;
  const CGRect bounds = view()->bounds();
  auto bar = LFTextBar::barWithFrame_text(
      {{0, bounds.size.height}, {bounds.size.width, bounds.size.height}}, text);
  bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  bar->delegate = std::static_pointer_cast<LFPhotoEditingController>(self());
  bar->setLayout(LFME_localizedStringForKey("_LFME_oKButtonTitle"),
                 LFME_localizedStringForKey("_LFME_cancelButtonTitle"), oKButtonTitleColorNormal(),
                 cancelButtonTitleColorNormal(), naviHeight);
  // The default colour applies to new text; existing text is left to the bar. Options 101 to 113
  // become indexes 1 to 13, and anything else gives 0.
  if (text == nullptr) {
    const long color = operationSubTypeForKey("LFPhotoEditTextColorAttributeName");
    bar->setColorIndex(color >= 101 && color <= 113 ? static_cast<int>(color - 100) : 0);
  }
  view()->addSubview(bar);
  bar->textView()->becomeFirstResponder();
  UIView::animateWithDuration_animations(kBarAnimation, [bar] {
    CGRect frame = bar->frame();
    frame.origin.y = 0;
    bar->setFrame(frame);
  });
  isHideNaviBar_ = true;
  changedBarState();
}

void LFPhotoEditingController::lf_textBarController_didFinishText(LFTextBar& bar,
                                                                  const Ref<LFStickerItem>& text) {
  auto stickers = editLayers()->stickerView();
  // Four cases follow from the new text and the item being edited: both present changes the item,
  // text alone creates one, an edited item without text is removed, and neither changes nothing.
  // All of them then close the bar in the same way as a cancel.
  if (text != nullptr) {
    if (bar.showText() != nullptr) {
      stickers->changeSelectStickerItem(text);
    } else {
      stickers->createStickerItem(text, visibleLayerRect());
    }
  } else if (bar.showText() != nullptr) {
    stickers->removeSelectStickerItem();
  }
  lf_textBarControllerDidCancel(bar);
}

void LFPhotoEditingController::lf_textBarControllerDidCancel(LFTextBar& bar) {
  isHideNaviBar_ = false;
  changedBarState();
  if (bar.showText() != nullptr) editLayers()->stickerView()->activeSelectStickerView();
  bar.textView()->resignFirstResponder();
  // The bar arrives as a plain reference, so a shared one is taken to keep it alive until the
  // slide-out ends. It is removed on completion, and until then textBar() still finds it.
  auto shown = std::static_pointer_cast<LFTextBar>(bar.self());
  const double height = view()->bounds().size.height;
  UIView::animateWithDuration_delay_options_animations_completion(
      kBarAnimation, 0, UIViewAnimationOptionCurveLinear,
      [shown, height] {
        CGRect frame = shown->frame();
        frame.origin.y = height;
        shown->setFrame(frame);
      },
      [shown](bool) { shown->removeFromSuperview(); });
}

void LFPhotoEditingController::lf_textBarControllerDidReachMaximumLimit(LFTextBar&) {
  showInfoMessage(LFME_localizedStringForKey("_LFME_reachMaximumLimitTitle"));
}
