#pragma once

#include <functional>
#include <string>

#include "host/NXPlugin.h"
#include "plugins/photo/NXCameraOption.h"
#include "plugins/photo/NXEmptyBlackViewController.h"
#include "plugins/photo/NXImagePickerController.h"

class UIImagePickerMediaInfo;
class UIPopoverController;
class UIImage;

// The page API of the camera: a photo or a video through the system capture page, a photo
// optionally cropped to a fixed size in the crop-only editor first. Registered under its class
// name; the navigator reads its permission word through `authorizationStatusForVideoType`.
//
// Page actions take (callback id, options). Each capture is answered exactly once on its
// callback id, on the main thread: status 1 with the page path of the written file, else an
// error {code, message}: 2 with "No filming permission", "No microphone permissions",
// "device busy" (a capture or a pick runs, in any frame), "device invalid", "no support",
// "cancel" or "Video export failed"; -5 when the photo or crop result cannot be made or
// written, or the crop asked for exceeds the crop limits. A call without arguments does
// nothing; a closed frame gets no answer.
class NXCamera : public NXPlugin {
  OBJC_CLASS(NXCamera, NXPlugin);

  ~NXCamera() override;

  // Video capture permission as a host word: restricted and denied give "denied", authorized
  // "authorized", anything else "notDetermined". Requests nothing.
  static std::string authorizationStatusForVideoType();

  void captureImage(Ref<NXMethod> command);
  void startVideoCapture(Ref<NXMethod> command);
  // Stops the running recording; the recording's own call answers.
  void stopVideoCapture(Ref<NXMethod> command);
  // Synchronous; no value.
  std::string getCamera(Ref<NXMethod> command);

  // The capture page's and the popover's delegate calls (main thread).
  void imagePickerController_didFinishPickingMediaWithInfo(Ref<UIImagePickerController> picker,
                                                           Ref<UIImagePickerMediaInfo> info);
  void imagePickerControllerDidCancel(Ref<UIImagePickerController> picker);
  void popoverControllerDidDismissPopover(Ref<UIPopoverController> popover);

  // A frame closing while a capture page is up takes it down without an answer.
  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) override;

 private:
  using Grant = std::function<void(bool granted)>;

  Ref<NXCamera> self();
  static void authorizeWithCameraCompletion(Grant completion);
  static void authorizeWithMicPhoneCompletion(Grant completion);
  // Answers status 1 with a page path, or an error object whose code is the status.
  void result_message_callBackId(long status, const std::string& message,
                                 const std::string& callbackId);
  // `call` is replayed after a crop cancel (photo captures only).
  void startWithOption(const Ref<NXCameraOption>& option, const Ref<NXMethod>& call);
  bool isCameraDeviceAvailable(long device) const;
  bool isCameraDevice_support(long device, long captureMode) const;
  Ref<NXImagePickerController> makePicker(const Ref<NXCameraOption>& option);
  std::string outputPath(const Ref<NXCameraOption>& option, bool photo);
  void popImgaeControllerWithOptions(const Ref<NXCameraOption>& option);
  bool popoverSupported() const;
  CGRect getDefaultPopRect() const;
  bool isCropMode() const;
  void startCropStep(const Ref<NXImagePickerController>& picker, const Ref<UIImage>& image);
  // Runs where the editor calls it (a global queue), with the capture's option and output.
  void cropSucceeded(Ref<UIImage> image, const Ref<NXCameraOption>& option,
                     const std::string& path);
  void cropFailed();
  void cropCancelled(const Ref<NSObject>& editor);
  void processPhoto(const Ref<NXImagePickerController>& picker, Ref<UIImage> image);
  void processVideo(const Ref<NXImagePickerController>& picker, const std::string& recording);
  void answerOutput(const std::string& callbackId, const std::string& path, bool written,
                    long failureCode, const std::string& failureMessage);
  void answerPhoto(const std::string& callbackId, const std::string& path, bool written);
  void imagePickerControllerDidClose(const Ref<NXImagePickerController>& picker);
  void dismissImagePickerController();
  void endCapture();
  void dropReservation();
  void recoveryCrashWebview();

  Ref<NXCameraOption> mOptions;
  Ref<NXImagePickerController> pickerController;
  bool hasPendingOperation = false;
  std::string saveFileName;
  Ref<NXMethod> command;
  Ref<NXEmptyBlackViewController> emptyViewController;
  bool editCanceled = false;
  // An output name this capture reserved (an empty file), removed when nothing is written.
  std::string reservedPath_;
};
