/*
 * Takes a page's photo or video request through permission, the system capture page and an
 * optional crop editor, then writes the file and answers the page's callback. startWithOption
 * claims the shared photo session, and endCapture releases it along with the picker. The output
 * name is reserved before the capture page opens, so the end of a capture must either keep the
 * written file or drop the reservation. Encoding, copying and compression leave the main thread
 * and return to it through weak references before camera state changes. A cancelled edit repeats
 * the stored call under the same callback.
 */
#include "plugins/photo/NXCamera.h"

#include <algorithm>

#include "host/KJDeviceOSInfo.h"
#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRAppWindow.h"
#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVLocalizable.h"
#include "host/media/ZVVideoInfoModel.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/media/AVAudioSession.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/Runtime.h"
#include "platform/photos/AVCaptureDevice.h"
#include "platform/photos/CameraCapture.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIImagePickerMediaInfo.h"
#include "platform/uikit/UIPopoverController.h"
#include "plugins/photo/NXCaptureFiles.h"
#include "plugins/photo/NXGalleryOption.h"
#include "plugins/photo/NXPhotoSession.h"
#include "plugins/photo/UIImageCompress.h"
#include "plugins/photo/UIImageFit.h"
#include "plugins/photo/editor/ZVPhotoSizeEditController.h"
#include "plugins/photo/picker/ZVTZImageManager.h"

// The strings are the selector names these methods are reached by, so renaming a C++ method must
// leave its string unchanged.
OBJC_IMPLEMENT(NXCamera) {
  builder.classMethod<&NXCamera::authorizationStatusForVideoType>("authorizationStatusForVideoType")
      .action<&NXCamera::captureImage>("captureImage:")
      .action<&NXCamera::startVideoCapture>("startVideoCapture:")
      .action<&NXCamera::stopVideoCapture>("stopVideoCapture:")
      .action<&NXCamera::getCamera>("getCamera:")
      .method<&NXCamera::imagePickerController_didFinishPickingMediaWithInfo>(
          "imagePickerController:didFinishPickingMediaWithInfo:")
      .method<&NXCamera::imagePickerControllerDidCancel>("imagePickerControllerDidCancel:")
      .method<&NXCamera::popoverControllerDidDismissPopover>("popoverControllerDidDismissPopover:");
}

namespace {

// These messages reach the page's error callback with code 2; the export failure text is first
// used as a localisation key.
constexpr const char* kNoCameraAccess = "No filming permission";
constexpr const char* kNoMicrophoneAccess = "No microphone permissions";
constexpr const char* kBusy = "device busy";
constexpr const char* kInvalid = "device invalid";
constexpr const char* kNoSupport = "no support";
constexpr const char* kCancel = "cancel";
constexpr const char* kVideoExportFailed = "Video export failed";
constexpr long kCropOnly = 32;
// Answers a photo that could not be written, a failed edit, and a crop size refused before
// capture.
constexpr long kNotWritten = -5;
// The image destination's default JPEG quality.
constexpr double kDefaultJPEGQuality = 0.9;
// The page-path folder outputs go to when the page names none.
constexpr const char* kDefaultSavePath = "_doc/";
// How long the cancelled editor stays under the new capture page before it is taken away.
constexpr double kEditorPopDelay = 1;

// The capture resolution rule: 640, 1280 and 960 as the longer side (enlarging smaller
// pictures); any other resolution keeps the size and only turns the picture upright.
Ref<UIImage> processImage(const Ref<UIImage>& image, long resolution) {
  if (image == nullptr) return nullptr;
  double longer = 0;
  if (resolution == 3) longer = 640;
  if (resolution == 4) longer = 1280;
  if (resolution == 5) longer = 960;
  if (longer == 0)
    return image->imageOrientation() == UIImageOrientationUp ? image : image->imageByOrientingUp();
  const CGSize size = image->size();
  // The longer side sets the scale for both: 4000 by 3000 at resolution 3 gives 0.16 and 640 by
  // 480, while 320 by 240 gives 2 and is enlarged to the same size.
  const double scale = longer / std::max(size.width, size.height);
  return UIImageCompress::imageCompressWithImage_targetHeight_targetWidth(
      image, size.height * scale, size.width * scale);
}

std::string pathOfFileURL(const std::string& url) {
  if (url.rfind("file://", 0) != 0) return "";
  return PercentEncoding::decode(url.substr(7)).value_or("");
}

}  // namespace

NXCamera::~NXCamera() {
  // A camera destroyed in the middle of a capture must not leave the shared session taken, or
  // later captures could be refused as busy.
  NXPhotoSession::end(this);
}

Ref<NXCamera> NXCamera::self() {
  return std::static_pointer_cast<NXCamera>(shared_from_this());
}

std::string NXCamera::authorizationStatusForVideoType() {
  // Only reads the status and shows no permission prompt; restricted and denied look the same to
  // the page.
  switch (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo)) {
    case AVAuthorizationStatusRestricted:
    case AVAuthorizationStatusDenied:
      return g_mvr_string_denied;
    case AVAuthorizationStatusAuthorized:
      return g_mvr_string_authorized;
    default:
      return g_mvr_string_notDetermined;
  }
}

// ---- access

void NXCamera::authorizeWithCameraCompletion(Grant completion) {
  // A decided status calls the completion before this method returns, and only an undecided one
  // answers later. Callers must therefore have their state ready before they call.
  switch (AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo)) {
    case AVAuthorizationStatusRestricted:
    case AVAuthorizationStatusDenied:
      return completion(false);
    case AVAuthorizationStatusAuthorized:
      return completion(true);
    default:
      AVCaptureDevice::requestAccessForMediaType_completionHandler(
          AVMediaTypeVideo, [completion = std::move(completion)](bool granted) {
            // The system may answer on any queue, while the completion presents controllers and
            // changes camera state, which belongs on the main thread.
            dispatch_async(dispatch_get_main_queue(),
                           [completion, granted] { completion(granted); });
          });
  }
}

void NXCamera::authorizeWithMicPhoneCompletion(Grant completion) {
  Ref<AVAudioSession> session = AVAudioSession::sharedInstance();
  switch (session->recordPermission()) {
    case AVAudioSessionRecordPermission::granted:
      return completion(true);
    case AVAudioSessionRecordPermission::undetermined:
      // Happens only before the first prompt; with permission already granted the session's
      // category is left alone. An error is not collected, and the request goes ahead regardless.
      session->setCategory_error(AVAudioSessionCategoryPlayAndRecord, nullptr);
      session->requestRecordPermission([completion = std::move(completion)](bool granted) {
        dispatch_async(dispatch_get_main_queue(), [completion, granted] { completion(granted); });
      });
      return;
    default:
      return completion(false);
  }
}

// ---- page actions

void NXCamera::captureImage(Ref<NXMethod> call) {
  // Without arguments there is no callback id, so the call ends with no answer. Argument 0 is the
  // callback id and argument 1 the options.
  if (call == nullptr || call->arguments().empty()) return;
  const std::string callbackId = NXPluginParamHelper::getStringValue(call->getArgumentAtIndex(0));
  const Json options = call->getArgumentAtIndex(1);
  // The permission prompt can outlast the camera. The call itself is captured strongly, since crop
  // mode may need to run it again.
  WeakRef<NXCamera> weak = self();
  authorizeWithCameraCompletion([weak, call, callbackId, options](bool granted) {
    auto camera = weak.lock();
    if (camera == nullptr) return;
    if (!granted) return camera->result_message_callBackId(2, kNoCameraAccess, callbackId);
    auto option = NXCameraOption::optionWithJSON(options);
    option->captureMode = 1;
    option->callbackId = callbackId;
    Ref<MVRAppContext> context = camera->appContext();
    const Json settings = context == nullptr ? Json::object() : context->settings();
    // Checked before the session is taken or a name reserved, so a refusal has nothing to undo.
    // With the default limit of 8192, a 9000 by 100 crop is answered with -5.
    if (!option->isCropValidWithMaxSide(NXBaseOption::cropMaxSideOf(settings))) {
      return camera->toErrorCallback_withCode(callbackId, kNotWritten);
    }
    camera->startWithOption(option, call);
  });
}

void NXCamera::startVideoCapture(Ref<NXMethod> call) {
  if (call == nullptr || call->arguments().empty()) return;
  const std::string callbackId = NXPluginParamHelper::getStringValue(call->getArgumentAtIndex(0));
  const Json options = call->getArgumentAtIndex(1);
  WeakRef<NXCamera> weak = self();
  authorizeWithCameraCompletion([weak, callbackId, options](bool granted) {
    auto camera = weak.lock();
    if (camera == nullptr) return;
    if (!granted) return camera->result_message_callBackId(2, kNoCameraAccess, callbackId);
    // The microphone is asked for only once the camera is granted, so a refused camera leads to
    // one answer and no second prompt.
    authorizeWithMicPhoneCompletion([weak, callbackId, options](bool microphone) {
      auto camera = weak.lock();
      if (camera == nullptr) return;
      if (!microphone) return camera->result_message_callBackId(2, kNoMicrophoneAccess, callbackId);
      auto option = NXCameraOption::optionWithJSON(options);
      option->captureMode = 0;
      option->callbackId = callbackId;
      // No call is passed because a video has no crop step that could need to repeat it.
      camera->startWithOption(option, nullptr);
    });
  });
}

void NXCamera::stopVideoCapture(Ref<NXMethod>) {
  // Answers nothing itself: the finished recording arrives through the picker's delegate method.
  // Without an open capture page the call has no effect.
  if (pickerController != nullptr) pickerController->stopVideoCapture();
}

std::string NXCamera::getCamera(Ref<NXMethod>) {
  return resultWithUndefined();
}

void NXCamera::result_message_callBackId(long status, const std::string& message,
                                         const std::string& callbackId) {
  // Status 1 sends the message as the successful result and does not keep the callback; another
  // status becomes the error code beside the message.
  if (status == 1) return toSucessCallback_withString_keepCallback(callbackId, message, false);
  toErrorCallback_withCode_withMessage(callbackId, status, message);
}

// ---- preparation

bool NXCamera::isCameraDeviceAvailable(long device) const {
  // Class methods are looked up on the metaclass, so that is what gets asked. The fallback below
  // only tells whether there is a camera source, not whether this particular device exists.
  if (NSClassFromString("UIImagePickerController") != nullptr &&
      class_respondsToSelector(objc_getMetaClass("UIImagePickerController"),
                               sel_registerName("isCameraDeviceAvailable:"))) {
    return UIImagePickerController::isCameraDeviceAvailable(device);
  }
  return UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera);
}

bool NXCamera::isCameraDevice_support(long device, long captureMode) const {
  // Capture mode 1 means photo and other values mean video. A device that lists no modes counts as
  // unsupported.
  const long systemMode = captureMode == 1 ? UIImagePickerControllerCameraCaptureModePhoto
                                           : UIImagePickerControllerCameraCaptureModeVideo;
  const auto modes = UIImagePickerController::availableCaptureModesForCameraDevice(device);
  return std::find(modes.begin(), modes.end(), systemMode) != modes.end();
}

// The running capture keeps its options: a refused call changes nothing of it.
void NXCamera::startWithOption(const Ref<NXCameraOption>& option, const Ref<NXMethod>& call) {
  const std::string& callbackId = option->callbackId;
  // A pending operation short-circuits the test, so begin is not called again for a camera that is
  // already capturing.
  if (hasPendingOperation || !NXPhotoSession::begin(this)) {
    return result_message_callBackId(2, kBusy, callbackId);
  }
  // Stored only after the session is won, because the running capture still reads its own options.
  // isCropMode reads this field, so the assignment must also come before the next line.
  mOptions = option;
  if (isCropMode()) command = call;
  if (!isCameraDeviceAvailable(option->cameraDevice)) {
    // From here on, each refusal has to give back the session that begin took.
    NXPhotoSession::end(this);
    return result_message_callBackId(2, kInvalid, callbackId);
  }
  if (!isCameraDevice_support(option->cameraDevice, option->captureMode)) {
    NXPhotoSession::end(this);
    return result_message_callBackId(2, kNoSupport, callbackId);
  }
  auto picker = makePicker(option);
  // After a cancelled edit the black controller still exists and is on screen, so it is reused for
  // the new picker.
  if (isCropMode() && emptyViewController == nullptr) {
    emptyViewController = objc_new<NXEmptyBlackViewController>();
  }
  pickerController = picker;
  popImgaeControllerWithOptions(option);
}

Ref<NXImagePickerController> NXCamera::makePicker(const Ref<NXCameraOption>& option) {
  auto picker = objc_new<NXImagePickerController>();
  picker->setDelegate(self());
  picker->callbackId = option->callbackId;
  picker->animated = true;
  // The source type has to be the camera before a camera device is chosen; UIKit raises an
  // exception otherwise.
  picker->setSourceType(UIImagePickerControllerSourceTypeCamera);
  picker->setCameraDevice(option->cameraDevice);
  picker->setVideoQuality(option->resolution);
  picker->setImageExportPreset(UIImagePickerControllerImageURLExportPresetCompatible);
  const bool photo = option->captureMode == 1;
  picker->setMediaTypes({photo ? kUTTypeImage : kUTTypeMovie});
  // The file name is settled before the capture page opens, and the picker carries it to the
  // processing step.
  picker->saveFileName = outputPath(option, photo);
  if (photo) {
    // The crop step takes its path from this member, not from the picker.
    saveFileName = picker->saveFileName;
  } else {
    picker->setVideoMaximumDuration(option->videoMaximumDuration);
  }
  return picker;
}

std::string NXCamera::outputPath(const Ref<NXCameraOption>& option, bool photo) {
  // Videos are mp4. Photos are jpg for encoding type 1 and png for other types, which must agree
  // with the type later given to writeImage.
  const std::string suffix = !photo                      ? "mp4"
                             : option->encodingType == 1 ? g_mvr_string_jpg
                                                         : g_mvr_string_png;
  bool reserved = false;
  std::string path = KJPathUtil::absolutePath_prefix_suffix_allowSameName_context(
      option->savePath.value_or(kDefaultSavePath), photo ? "photo_" : "video_", suffix, false,
      appContext(), &reserved);
  // A cancelled edit leaves its reservation in place until the repeated capture gets here. The old
  // placeholder is removed before the new path is remembered, as only one can be tracked.
  dropReservation();
  if (reserved) reservedPath_ = path;
  // A place the page may not write to (the package) makes the capture fail when it saves.
  if (!KJPathUtil::allowsWritePath_withContext(path, appContext())) return "";
  return path;
}

// ---- presentation

bool NXCamera::popoverSupported() const {
  return KJDeviceOSInfo::systemVersion() <= 2 &&
         NSClassFromString("UIPopoverController") != nullptr &&
         UIDeviceSettings::current().idiom == UIUserInterfaceIdiomPad;
}

CGRect NXCamera::getDefaultPopRect() const {
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  const CGPoint centre = frame == nullptr ? CGPoint{} : frame->center();
  const long orientation = static_cast<long>(UIDevice::currentDevice()->orientation());
  // Device orientations 3 and 4 are the landscape ones. A centre of (384, 512) in portrait anchors
  // at (384, 272), and (512, 384) in landscape at (512, 224).
  const bool landscape = orientation == 3 || orientation == 4;
  return CGRectMake(centre.x, centre.y - (landscape ? 160 : 240), 1, 1);
}

void NXCamera::popImgaeControllerWithOptions(const Ref<NXCameraOption>& option) {
  Ref<NXImagePickerController> picker = pickerController;
  if (popoverSupported()) {
    if (picker->popoverController == nullptr) {
      picker->popoverController =
          objc_new<UIPopoverController>()->initWithContentViewController(picker);
    }
    picker->popoverSupported = true;
    // A rectangle from the page allows any arrow direction. The default anchor lies above the
    // centre and is used with an upward arrow.
    const bool optionRect = option->rectValid;
    picker->popoverController->setDelegate(self());
    picker->popoverController->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        optionRect ? option->rect : getDefaultPopRect(), JSFrameContext(),
        optionRect ? UIPopoverArrowDirectionAny : UIPopoverArrowDirectionUp, option->animation);
  } else if (isCropMode()) {
    emptyViewController->addImagePicker(picker);
    // After a cancelled edit the black controller is still presented, and presenting it a second
    // time would fail, so it only receives the new picker.
    if (!editCanceled)
      presentViewController_animated_completion(emptyViewController, false, nullptr);
  } else {
    presentViewController_animated_completion(picker, option->animation, nullptr);
  }
  // Makes startWithOption answer further calls as busy until endCapture clears it.
  hasPendingOperation = true;
}

bool NXCamera::isCropMode() const {
  // Both sides are needed: a crop with width 300 and no height reads as height 0 and is handled as
  // an ordinary photo.
  return mOptions != nullptr && mOptions->captureMode == 1 && mOptions->crop.is_object() &&
         mOptions->cropWidth >= 1 && mOptions->cropHeight >= 1;
}

// ---- the capture page's end

void NXCamera::imagePickerController_didFinishPickingMediaWithInfo(
    Ref<UIImagePickerController> sender, Ref<UIImagePickerMediaInfo> info) {
  auto picker = std::dynamic_pointer_cast<NXImagePickerController>(sender);
  // A late report from a picker that was closed or replaced must not end the current capture.
  if (picker == nullptr || picker != pickerController || info == nullptr) return;
  const bool movie = info->json().value(UIImagePickerControllerMediaType, "") == kUTTypeMovie;
  if (picker->popoverController != nullptr) {
    picker->popoverController->dismissPopoverAnimated(true);
    // With the delegate cleared, this dismissal cannot be reported back as a cancel by the user.
    picker->popoverController->setDelegate(nullptr);
    picker->popoverController = nullptr;
  } else if (!movie && isCropMode()) {
    // Returns with the picker still on screen, because the editor is pushed onto it.
    return startCropStep(picker, info->originalImage());
  } else if (Ref<UIViewController> presenter = picker->presentingViewController()) {
    presenter->dismissViewControllerAnimated_completion(true, nullptr);
  }
  if (movie) {
    return processVideo(picker,
                        pathOfFileURL(info->json().value(UIImagePickerControllerMediaURL, "")));
  }
  processPhoto(picker, info->originalImage());
}

void NXCamera::processPhoto(const Ref<NXImagePickerController>& picker, Ref<UIImage> image) {
  // The options and the picker's values are copied here on the main thread; the background work
  // must not read members that another capture can replace.
  const long resolution = mOptions->resolution;
  const bool originals = mOptions->compressMode == 1;
  const long encodingType = mOptions->encodingType;
  const std::string path = picker->saveFileName;
  const std::string callbackId = picker->callbackId;
  WeakRef<NXCamera> weak = self();
  MVRCore::runInBackgroud([weak, image, resolution, originals, encodingType, path, callbackId] {
    Ref<UIImage> processed = processImage(image, resolution);
    // Resizing comes first, then the compression at 0.5, unless the page asked for originals only.
    // The file is encoded afterwards at 0.9.
    if (!originals) processed = UIImageCompress::imageWithOriginalImage_quality(processed, 0.5);
    const bool written =
        NXCaptureFiles::writeImage(processed, encodingType, kDefaultJPEGQuality, path);
    MVRCore::runInMainThread([weak, callbackId, path, written] {
      if (auto camera = weak.lock()) camera->answerPhoto(callbackId, path, written);
    });
  });
}

// The capture is over either way; a failure leaves no reserved name behind.
void NXCamera::answerOutput(const std::string& callbackId, const std::string& path, bool written,
                            long failureCode, const std::string& failureMessage) {
  recoveryCrashWebview();
  if (written) {
    // The name now belongs to a finished file, so it is forgotten and a later dropReservation has
    // nothing to look at.
    reservedPath_.clear();
    result_message_callBackId(1, KJPathUtil::relativePath_withContext(path, appContext()),
                              callbackId);
  } else {
    dropReservation();
    toErrorCallback_withCode_withMessage(callbackId, failureCode, failureMessage);
  }
  endCapture();
}

void NXCamera::processVideo(const Ref<NXImagePickerController>& picker,
                            const std::string& recording) {
  const bool compress = mOptions->videoCompress;
  const std::string output = picker->saveFileName;
  const std::string callbackId = picker->callbackId;
  WeakRef<NXCamera> weak = self();
  // Shared by the early failure, the plain copy and the compression, so each of them removes the
  // recording and answers once.
  auto finish = [weak, callbackId, output, recording](bool saved) {
    // Runs on success and failure alike, and only after the copy or compression has finished
    // reading the recording.
    NXCaptureFiles::removeRecording(recording, CameraCapture::captureFolder());
    MVRCore::runInMainThread([weak, callbackId, output, saved] {
      if (auto camera = weak.lock()) {
        camera->answerOutput(callbackId, output, saved, 2,
                             ZVLocalizable::devLocalizedStringForKey(kVideoExportFailed));
      }
    });
  };
  MVRCore::runInBackgroud([compress, output, recording, finish] {
    // The recording is empty when its URL was unusable, and the output when the page may not write
    // to that place.
    if (recording.empty() || output.empty()) return finish(false);
    if (!compress) return finish(NXCaptureFiles::copyFile(recording, output));
    ZVVideoInfoModel::compressVideoWithVideoUrl_outputPath_compressComplete(
        recording, output, [finish](const std::optional<Json>& result) {
          // Compression counts as successful only if its result names a tempFilePath; no result or
          // another shape is a failure.
          finish(result && result->is_object() && result->contains("tempFilePath"));
        });
  });
}

void NXCamera::answerPhoto(const std::string& callbackId, const std::string& path, bool written) {
  answerOutput(callbackId, path, written, kNotWritten, errorMsgWithCode(kNotWritten));
}

// ---- the crop step

void NXCamera::startCropStep(const Ref<NXImagePickerController>& picker,
                             const Ref<UIImage>& image) {
  // The manager receives the crop settings as a gallery option filled field by field, so a new
  // crop setting has to be copied here as well.
  auto gallery = objc_new<NXGalleryOption>();
  gallery->crop = mOptions->crop;
  gallery->cropWidth = mOptions->cropWidth;
  gallery->cropHeight = mOptions->cropHeight;
  gallery->resize = mOptions->resize;
  gallery->quality = mOptions->quality;
  gallery->saveToAlbum = mOptions->saveToAlbum;
  Ref<ZVTZImageManager> manager = ZVTZImageManager::manager();
  manager->option = gallery;
  WeakRef<NXCamera> weak = self();
  // Options and path are captured by value because the callback runs off the main thread, and a
  // later capture may have changed the members by then.
  manager->cropSuccessCallback = [weak, option = mOptions,
                                  path = saveFileName](Ref<UIImage> cropped) {
    if (auto camera = weak.lock()) camera->cropSucceeded(std::move(cropped), option, path);
  };
  manager->cropFailCallback = [weak](Ref<NSError>) {
    if (auto camera = weak.lock()) camera->cropFailed();
  };
  manager->cropCancelCallback = [weak](Ref<NSObject> editor) {
    // cropCancelled presents controllers, so it needs the main queue. The captured reference keeps
    // the editor alive until then.
    dispatch_async(dispatch_get_main_queue(), [weak, editor] {
      if (auto camera = weak.lock()) camera->cropCancelled(editor);
    });
  };
  auto editor = objc_new<ZVPhotoSizeEditController>();
  editor->setEditImage(image);
  manager->originalEditImage = image;
  editor->operationType = kCropOnly;
  editor->option = mOptions;
  editor->delegate = self();
  // Pushed in a later main-queue turn, after the picker's delegate call has returned.
  dispatch_async(dispatch_get_main_queue(),
                 [picker, editor] { picker->pushViewController_animated(editor, false); });
}

// Runs on the editor's global queue: encoding and writing happen there.
void NXCamera::cropSucceeded(Ref<UIImage> image, const Ref<NXCameraOption>& option,
                             const std::string& path) {
  // Without resize the picture keeps the pixel size the editor gave it, which may differ from the
  // crop size asked for.
  if (option->resize) {
    image = UIImageFit::imageByFittingImage_toSize(
        image, CGSizeMake(option->cropWidth, option->cropHeight));
  }
  // Dividing by 100.0 keeps the fraction: quality 80 becomes 0.8, where integer division would
  // give 0.
  const bool written =
      NXCaptureFiles::writeImage(image, option->encodingType, option->quality / 100.0, path);
  const std::string callbackId = option->callbackId;
  const bool saveToAlbum = option->saveToAlbum;
  WeakRef<NXCamera> weak = self();
  MVRCore::runInMainThread([weak, callbackId, path, written, saveToAlbum, image] {
    auto camera = weak.lock();
    if (camera == nullptr) return;
    // Called on the camera, which presented the black controller, so the picker and editor on top
    // of it go as well.
    camera->dismissViewControllerAnimated_completion(false, nullptr);
    camera->answerPhoto(callbackId, path, written);
    camera->command = nullptr;
    camera->emptyViewController = nullptr;
    // A flag left set would make the next crop capture skip presenting its new black controller.
    camera->editCanceled = false;
    // The page already has its answer, so a failed album save is only logged and does not change
    // the result.
    if (written && saveToAlbum) {
      ZVTZImageManager::manager()->savePhotoWithImage_completion(image, [](Ref<NSError> error) {
        if (error != nullptr) std::fprintf(stderr, "error is %s\n", error->description().c_str());
      });
    }
  });
}

void NXCamera::cropFailed() {
  std::fprintf(stderr, "照片编辑失败\n");
  WeakRef<NXCamera> weak = self();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    auto camera = weak.lock();
    // A capture cancelled in the meantime has cleared its options and was already answered.
    if (camera == nullptr || camera->mOptions == nullptr) return;
    camera->toErrorCallback_withCode(camera->mOptions->callbackId, kNotWritten);
    camera->dropReservation();
    // Also releases the session through endCapture, so that is not repeated here.
    camera->dismissImagePickerController();
    camera->command = nullptr;
    camera->emptyViewController = nullptr;
    camera->editCanceled = false;
  });
}

void NXCamera::cropCancelled(const Ref<NSObject>& editor) {
  // The capture must be over before the call is repeated, or startWithOption would see it as
  // pending and answer busy. The page hears nothing yet; the repeated capture answers its
  // callback.
  endCapture();
  // Set before captureImage because a granted permission runs the whole presentation inside that
  // call, and it reads this flag.
  editCanceled = true;
  if (command != nullptr) captureImage(command);
  auto controller = std::dynamic_pointer_cast<UIViewController>(editor);
  if (controller == nullptr) return;
  // The captured reference keeps the old editor alive for the delay. If it has left its navigation
  // stack by then, nothing is popped.
  dispatch_after(kEditorPopDelay, dispatch_get_main_queue(), [controller] {
    if (auto navigation = controller->navigationController()) {
      navigation->popViewControllerAnimated(false);
    }
  });
}

// ---- cancel and closing

void NXCamera::imagePickerControllerDidCancel(Ref<UIImagePickerController> sender) {
  auto picker = std::dynamic_pointer_cast<NXImagePickerController>(sender);
  if (picker == nullptr || picker != pickerController) return;
  const std::string callbackId = mOptions ? mOptions->callbackId : picker->callbackId;
  // Has to run while the options and the black controller are still set, since they decide how the
  // page is closed.
  imagePickerControllerDidClose(picker);
  dropReservation();
  // The session is already free when the page hears of the cancel.
  endCapture();
  result_message_callBackId(2, kCancel, callbackId);
  // The crop state goes too, so unlike a cancelled edit this leaves no call to repeat and no
  // controller to reuse.
  mOptions = nullptr;
  command = nullptr;
  emptyViewController = nullptr;
  saveFileName.clear();
  editCanceled = false;
}

void NXCamera::imagePickerControllerDidClose(const Ref<NXImagePickerController>& picker) {
  if (picker->popoverController != nullptr) {
    picker->popoverController->dismissPopoverAnimated(picker->animated);
    picker->popoverController->setDelegate(nullptr);
    picker->popoverController = nullptr;
  } else if (emptyViewController != nullptr && isCropMode()) {
    // In crop mode the black controller is what was presented, so the camera dismisses it without
    // animation instead of asking the picker's presenter.
    picker->setDelegate(nullptr);
    pickerController = nullptr;
    dismissViewControllerAnimated_completion(false, nullptr);
    return;
  } else if (Ref<UIViewController> presenter = picker->presentingViewController()) {
    presenter->dismissViewControllerAnimated_completion(picker->animated, nullptr);
  }
  picker->setDelegate(nullptr);
  pickerController = nullptr;
}

void NXCamera::popoverControllerDidDismissPopover(Ref<UIPopoverController> popover) {
  if (popover == nullptr) return;
  popover->setDelegate(nullptr);
  // Held locally because endCapture clears the member. A popover still attached to the picker
  // means the user closed it; the camera's own closing paths detach it first.
  Ref<NXImagePickerController> picker = pickerController;
  if (picker != nullptr && picker->popoverController != nullptr) {
    picker->popoverController = nullptr;
    picker->setDelegate(nullptr);
    dropReservation();
    result_message_callBackId(2, kCancel, picker->callbackId);
  }
  endCapture();
}

void NXCamera::dismissImagePickerController() {
  Ref<NXImagePickerController> picker = pickerController;
  // Animated by default when no options are left to ask.
  const bool animated = mOptions == nullptr || mOptions->animation;
  if (picker != nullptr && picker->popoverController != nullptr) {
    picker->popoverController->dismissPopoverAnimated(animated);
    picker->popoverController->setDelegate(nullptr);
  } else {
    dismissViewControllerAnimated_completion(animated, nullptr);
  }
  // A recording still running ends with the page: nobody is left to hear of it.
  if (picker != nullptr) picker->setDelegate(nullptr);
  // With the context cleared, a later close of the same frame no longer matches this camera.
  setJSFrameContext(nullptr);
  endCapture();
}

void NXCamera::onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) {
  if (frame != JSFrameContext()) return;
  // After a cancelled edit the picker can be gone while the black controller is still on screen,
  // so either one means there is something to close. The page is closing and gets no answer.
  if (pickerController != nullptr || emptyViewController != nullptr) {
    dropReservation();
    dismissImagePickerController();
  }
  setJSFrameContext(nullptr);
}

void NXCamera::endCapture() {
  // Leaves the options, the stored call and the black controller alone, because cropCancelled
  // needs them to start again. The reservation is also left to the callers, who know whether the
  // file was written.
  hasPendingOperation = false;
  pickerController = nullptr;
  NXPhotoSession::end(this);
}

void NXCamera::dropReservation() {
  if (reservedPath_.empty()) return;
  // The overloads taking an error code do not throw. If the size cannot be read the result is not
  // zero, so the file stays.
  std::error_code ignored;
  // Only the empty placeholder is ours to remove.
  if (std::filesystem::is_regular_file(reservedPath_, ignored) &&
      std::filesystem::file_size(reservedPath_, ignored) == 0) {
    std::filesystem::remove(reservedPath_, ignored);
  }
  // Forgotten whether or not a file was removed, so a second call does nothing.
  reservedPath_.clear();
}

void NXCamera::recoveryCrashWebview() {
  Ref<MVRAppContext> context = appContext();
  // A camera without an application context or window skips this, and the capture is still
  // answered.
  if (context != nullptr && context->appWindow() != nullptr) {
    context->appWindow()->recoveryCrashWebview();
  }
}
