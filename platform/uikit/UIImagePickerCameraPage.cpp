/*
 * Builds the camera page of an image picker and keeps its buttons in step with the picker.
 * viewDidLoad lays out a still preview and the buttons, whose taps go straight to the picker. When
 * recording starts or stops, the picker calls refreshPageOf, which finds this page and has refresh
 * choose the visible buttons. The page keeps no recording state of its own.
 */
#include "platform/uikit/UIImagePickerCameraPage.h"

#include "platform/graphics/UIColor.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/CameraCapture.h"
#include "platform/uikit/UIImagePickerController.h"

OBJC_IMPLEMENT(UIImagePickerCameraPage) {}

namespace {

constexpr double kButtonHeight = 44;
constexpr double kButtonWidth = 110;
constexpr double kMargin = 16;

}  // namespace

Ref<UIImagePickerCameraPage> UIImagePickerCameraPage::pageForPicker(
    const Ref<UIImagePickerController>& picker) {
  auto page = objc_new<UIImagePickerCameraPage>();
  page->picker_ = picker;
  return page;
}

void UIImagePickerCameraPage::refreshPageOf(UIImagePickerController& picker) {
  if (picker.viewControllers().empty()) return;
  // The page is the root of the picker's stack; with another kind of page there the cast gives
  // null and nothing happens.
  if (auto page =
          std::dynamic_pointer_cast<UIImagePickerCameraPage>(picker.viewControllers().front())) {
    page->refresh();
  }
}

Ref<UIButton> UIImagePickerCameraPage::addButton(const std::string& title, CGRect frame,
                                                 UIViewAutoresizing resizing,
                                                 void (*action)(UIImagePickerController&)) {
  auto button = UIButton::buttonWithType(UIButtonTypeSystem);
  button->setFrame(frame);
  button->setTitle_forState(title, UIControlStateNormal);
  button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
  // The picker owns this page and so its buttons; a strong reference in the handler would close a
  // cycle. action is a plain function pointer, so the lambdas passed in capture nothing and get
  // the picker as their argument.
  WeakRef<UIImagePickerController> weak = picker_;
  button->addHandler_forControlEvents(
      [weak, action](const Ref<UIControl>&, UIControlEvents) {
        if (auto picker = weak.lock()) action(*picker);
      },
      UIControlEventTouchUpInside);
  view()->addSubview(button);
  button->setAutoresizingMask(resizing);
  return button;
}

void UIImagePickerCameraPage::viewDidLoad() {
  Ref<UIView> screen = view();
  screen->setBackgroundColor(UIColor::blackColor());
  // The page follows its picker's size (a popover's panel is smaller than the screen).
  screen->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  const CGRect bounds = screen->bounds();
  // On a 320 x 480 page bottom is 480 - 44 - 16 = 420, so the preview is 404 high and ends 16
  // above the buttons.
  const double bottom = bounds.size.height - kButtonHeight - kMargin;
  preview_ = objc_new<UIImageView>()->initWithImage(CameraCapture::takePhoto());
  preview_->setFrame(CGRectMake(0, 0, bounds.size.width, bottom - kMargin));
  preview_->setContentMode(UIViewContentModeScaleAspectFit);
  preview_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
  screen->addSubview(preview_);

  // At a width of 320 the middle button starts at 105 and the right one at 194.
  const double middle = (bounds.size.width - kButtonWidth) / 2;
  constexpr UIViewAutoresizing kBottom = UIViewAutoresizingFlexibleTopMargin;
  addButton("Cancel", CGRectMake(kMargin, bottom, kButtonWidth, kButtonHeight),
            kBottom | UIViewAutoresizingFlexibleRightMargin,
            [](UIImagePickerController& picker) { picker.cancel(); });
  takePhoto_ = addButton(
      "Take Photo", CGRectMake(middle, bottom, kButtonWidth, kButtonHeight),
      kBottom | UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin,
      [](UIImagePickerController& picker) { picker.takePicture(); });
  // Record and Stop share one frame; refresh shows at most one of them.
  const CGRect right =
      CGRectMake(bounds.size.width - kMargin - kButtonWidth, bottom, kButtonWidth, kButtonHeight);
  const UIViewAutoresizing rightSide = kBottom | UIViewAutoresizingFlexibleLeftMargin;
  record_ = addButton("Record", right, rightSide,
                      [](UIImagePickerController& picker) { picker.startVideoCapture(); });
  stop_ = addButton("Stop", right, rightSide,
                    [](UIImagePickerController& picker) { picker.stopVideoCapture(); });
  // Must come last, as refresh uses record_ and stop_ after checking takePhoto_ alone.
  refresh();
}

void UIImagePickerCameraPage::refresh() {
  auto picker = picker_.lock();
  // The picker may be gone, or the page's view not loaded yet; in that case viewDidLoad refreshes
  // later.
  if (picker == nullptr || takePhoto_ == nullptr) return;
  const auto& types = picker->mediaTypes();
  auto wants = [&types](const char* type) {
    return std::find(types.begin(), types.end(), type) != types.end();
  };
  const bool recording = picker->isRecording();
  takePhoto_->setHidden(recording || !wants(kUTTypeImage));
  record_->setHidden(recording || !wants(kUTTypeMovie));
  stop_->setHidden(!recording);
}
