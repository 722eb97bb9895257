/*
 * Runs one picking session from camera or library to a single report to the delegate. viewDidLoad
 * chooses the page by source, and the camera page's buttons call the shutter methods. A photo is
 * reported at once, while a video passes through recording_, then stopping_ while a background
 * queue writes it, then finishRecording on the main queue. Each ending goes through takeEnd, so
 * the first one wins and later ones are dropped.
 */
#include "platform/uikit/UIImagePickerController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/photos/CameraCapture.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIImagePickerCameraPage.h"
#include "platform/uikit/UIImagePickerLibraryPage.h"
#include "platform/uikit/UIImagePickerMediaInfo.h"

OBJC_IMPLEMENT(UIImagePickerController) {
  builder.classMethod<&UIImagePickerController::isSourceTypeAvailable>("isSourceTypeAvailable:")
      .classMethod<&UIImagePickerController::isCameraDeviceAvailable>("isCameraDeviceAvailable:")
      .method<&UIImagePickerController::sourceType>("sourceType")
      .method<&UIImagePickerController::setSourceType>("setSourceType:")
      .method<&UIImagePickerController::allowsEditing>("allowsEditing")
      .method<&UIImagePickerController::setAllowsEditing>("setAllowsEditing:")
      .method<&UIImagePickerController::delegate>("delegate")
      .method<&UIImagePickerController::setDelegate>("setDelegate:")
      .method<&UIImagePickerController::cameraDevice>("cameraDevice")
      .method<&UIImagePickerController::setCameraDevice>("setCameraDevice:")
      .method<&UIImagePickerController::videoQuality>("videoQuality")
      .method<&UIImagePickerController::setVideoQuality>("setVideoQuality:")
      .method<&UIImagePickerController::imageExportPreset>("imageExportPreset")
      .method<&UIImagePickerController::setImageExportPreset>("setImageExportPreset:")
      .method<&UIImagePickerController::videoMaximumDuration>("videoMaximumDuration")
      .method<&UIImagePickerController::setVideoMaximumDuration>("setVideoMaximumDuration:")
      .method<&UIImagePickerController::takePicture>("takePicture")
      .method<&UIImagePickerController::startVideoCapture>("startVideoCapture")
      .method<&UIImagePickerController::stopVideoCapture>("stopVideoCapture");
}

// ---- what the device offers

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
  // Either lens makes the camera available; the library and the album do not depend on the device
  // settings.
  if (type == UIImagePickerControllerSourceTypeCamera) {
    return isCameraDeviceAvailable(UIImagePickerControllerCameraDeviceRear) ||
           isCameraDeviceAvailable(UIImagePickerControllerCameraDeviceFront);
  }
  return type == UIImagePickerControllerSourceTypePhotoLibrary ||
         type == UIImagePickerControllerSourceTypeSavedPhotosAlbum;
}

bool UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDevice device) {
  const UIDeviceSettings& settings = UIDeviceSettings::current();
  if (device == UIImagePickerControllerCameraDeviceRear) return settings.hasRearCamera;
  if (device == UIImagePickerControllerCameraDeviceFront) return settings.hasFrontCamera;
  return false;
}

std::vector<std::string> UIImagePickerController::availableMediaTypesForSourceType(
    UIImagePickerControllerSourceType type) {
  if (!isSourceTypeAvailable(type)) return {};
  return {kUTTypeImage, kUTTypeMovie};
}

std::vector<long> UIImagePickerController::availableCaptureModesForCameraDevice(
    UIImagePickerControllerCameraDevice device) {
  if (!isCameraDeviceAvailable(device)) return {};
  return {UIImagePickerControllerCameraCaptureModePhoto,
          UIImagePickerControllerCameraCaptureModeVideo};
}

CGSize UIImagePickerController::videoSizeForQuality(UIImagePickerControllerQualityType quality) {
  switch (quality) {
    case UIImagePickerControllerQualityTypeHigh:
      return {1920, 1080};
    case UIImagePickerControllerQualityTypeLow:
      return {192, 144};
    case UIImagePickerControllerQualityType640x480:
      return {640, 480};
    case UIImagePickerControllerQualityTypeIFrame1280x720:
      return {1280, 720};
    case UIImagePickerControllerQualityTypeIFrame960x540:
      return {960, 540};
    // Any other value, unknown ones included, gives 480 x 360.
    default:
      return {480, 360};
  }
}

// ---- settings

void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType type) {
  // An unavailable source is ignored and the former one stays, so a caller has to read sourceType
  // back to know.
  if (isSourceTypeAvailable(type)) sourceType_ = type;
}

void UIImagePickerController::setCameraDevice(UIImagePickerControllerCameraDevice device) {
  if (device == UIImagePickerControllerCameraDeviceRear ||
      device == UIImagePickerControllerCameraDeviceFront) {
    cameraDevice_ = device;
  }
}

void UIImagePickerController::setVideoMaximumDuration(double seconds) {
  // Rejects NaN, infinity, zero and below: the value is both the delay of the stop timer and the
  // upper bound of a clamp from 0, which must not be negative.
  if (std::isfinite(seconds) && seconds > 0) videoMaximumDuration_ = seconds;
}

bool UIImagePickerController::allowsMediaType(const char* type) const {
  return std::find(mediaTypes_.begin(), mediaTypes_.end(), type) != mediaTypes_.end();
}

// ---- the page

void UIImagePickerController::viewDidLoad() {
  UINavigationController::viewDidLoad();
  setNavigationBarHidden(true);
  auto self = std::static_pointer_cast<UIImagePickerController>(shared_from_this());
  // The source is read once, here; setting sourceType after the view has loaded does not change
  // the page.
  if (sourceType_ == UIImagePickerControllerSourceTypeCamera) {
    setViewControllers({UIImagePickerCameraPage::pageForPicker(self)});
  } else {
    setViewControllers({UIImagePickerLibraryPage::pageForPicker(self)});
  }
}

// ---- the shutter

bool UIImagePickerController::takePicture() {
  // stopping_ counts as busy too: the video still being written will end the session, and a photo
  // taken meanwhile would be reported in its place.
  if (ended_ || sourceType_ != UIImagePickerControllerSourceTypeCamera || recording_ || stopping_ ||
      !allowsMediaType(kUTTypeImage)) {
    return false;
  }
  Ref<UIImage> picture = CameraCapture::takePhoto();
  finishPickingWithInfo(UIImagePickerMediaInfo::infoWithJSON(
      {{UIImagePickerControllerMediaType, kUTTypeImage}}, std::move(picture)));
  return true;
}

bool UIImagePickerController::startVideoCapture() {
  if (ended_ || sourceType_ != UIImagePickerControllerSourceTypeCamera || recording_ || stopping_ ||
      !allowsMediaType(kUTTypeMovie)) {
    return false;
  }
  recording_ = true;
  recordingStart_ = RunLoopClock::now();
  // Ties the timer below to this recording, since the dispatched block is not taken back. After an
  // early stop the block finds recording_ false or another number and does nothing.
  const unsigned number = ++recordingNumber_;
  WeakRef<UIImagePickerController> weak =
      std::static_pointer_cast<UIImagePickerController>(shared_from_this());
  // The device stops by itself at the maximum length.
  dispatch_after(videoMaximumDuration_, dispatch_get_main_queue(), [weak, number] {
    auto picker = weak.lock();
    if (picker && picker->recording_ && picker->recordingNumber_ == number) {
      picker->stopVideoCapture();
    }
  });
  // Comes after recording_ is set, as the page reads it to choose its buttons.
  UIImagePickerCameraPage::refreshPageOf(*this);
  return true;
}

void UIImagePickerController::stopVideoCapture() {
  // Both the Stop button and the timer come here; the later one finds recording_ false.
  if (!recording_) return;
  recording_ = false;
  stopping_ = true;
  // Started at 100 with a limit of 60, a stop at 103.5 gives 3.5 seconds, and a timer that runs
  // late at 160.2 still gives 60.
  const double seconds =
      std::clamp(RunLoopClock::now() - recordingStart_, 0.0, videoMaximumDuration_);
  const CGSize size = videoSizeForQuality(videoQuality_);
  UIImagePickerCameraPage::refreshPageOf(*this);
  WeakRef<UIImagePickerController> weak =
      std::static_pointer_cast<UIImagePickerController>(shared_from_this());
  // The video is written off the main thread, so the values it needs are copied first and the
  // picker is touched again only on the main queue. The weak reference lets the picker go
  // meanwhile; the result is then dropped.
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [weak, seconds, size] {
                   std::string path = CameraCapture::recordVideo(
                       seconds, static_cast<int>(size.width), static_cast<int>(size.height));
                   dispatch_async(dispatch_get_main_queue(), [weak, path = std::move(path)] {
                     if (auto picker = weak.lock()) picker->finishRecording(path);
                   });
                 });
}

void UIImagePickerController::finishRecording(const std::string& path) {
  stopping_ = false;
  UIImagePickerCameraPage::refreshPageOf(*this);
  nlohmann::ordered_json info{{UIImagePickerControllerMediaType, kUTTypeMovie}};
  // With an empty path the delegate is still told, with the media type but no URL.
  if (!path.empty()) info[UIImagePickerControllerMediaURL] = PercentEncoding::fileURLWithPath(path);
  // After a cancel this still runs, but the report is dropped because the session has ended.
  finishPickingWithInfo(UIImagePickerMediaInfo::infoWithJSON(std::move(info), nullptr));
}

// ---- the end

bool UIImagePickerController::takeEnd() {
  // Nothing here sets ended_ back, so a picker serves one session.
  if (ended_) return false;
  ended_ = true;
  return true;
}

void UIImagePickerController::finishPickingWithInfo(const Ref<NSDictionary>& info) {
  // ended_ is set before the message goes out, so a delegate that calls cancel from inside it
  // causes no second report.
  if (!takeEnd()) return;
  Ref<NSObject> delegate = delegate_.lock();
  objc_msgSend(delegate, sel_registerName("imagePickerController:didFinishPickingMediaWithInfo:"),
               shared_from_this(), Ref<NSObject>(info));
}

void UIImagePickerController::cancel() {
  if (!takeEnd()) return;
  // Makes the pending stop timer and a late stopVideoCapture do nothing, so a recording cancelled
  // midway is not written.
  recording_ = false;
  Ref<NSObject> delegate = delegate_.lock();
  objc_msgSend(delegate, sel_registerName("imagePickerControllerDidCancel:"), shared_from_this());
}
