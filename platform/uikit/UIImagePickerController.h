#pragma once

#include <string>
#include <vector>

#include "platform/foundation/NSDictionary.h"
#include "platform/uikit/UINavigationController.h"

using UIImagePickerControllerSourceType = long;
inline constexpr UIImagePickerControllerSourceType UIImagePickerControllerSourceTypePhotoLibrary =
    0;
inline constexpr UIImagePickerControllerSourceType UIImagePickerControllerSourceTypeCamera = 1;
inline constexpr UIImagePickerControllerSourceType
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2;

using UIImagePickerControllerCameraDevice = long;
inline constexpr UIImagePickerControllerCameraDevice UIImagePickerControllerCameraDeviceRear = 0;
inline constexpr UIImagePickerControllerCameraDevice UIImagePickerControllerCameraDeviceFront = 1;

using UIImagePickerControllerCameraCaptureMode = long;
inline constexpr UIImagePickerControllerCameraCaptureMode
    UIImagePickerControllerCameraCaptureModePhoto = 0;
inline constexpr UIImagePickerControllerCameraCaptureMode
    UIImagePickerControllerCameraCaptureModeVideo = 1;

// Recorded sizes (see videoSizeForQuality).
using UIImagePickerControllerQualityType = long;
inline constexpr UIImagePickerControllerQualityType UIImagePickerControllerQualityTypeHigh = 0;
inline constexpr UIImagePickerControllerQualityType UIImagePickerControllerQualityTypeMedium = 1;
inline constexpr UIImagePickerControllerQualityType UIImagePickerControllerQualityTypeLow = 2;
inline constexpr UIImagePickerControllerQualityType UIImagePickerControllerQualityType640x480 = 3;
inline constexpr UIImagePickerControllerQualityType
    UIImagePickerControllerQualityTypeIFrame1280x720 = 4;
inline constexpr UIImagePickerControllerQualityType
    UIImagePickerControllerQualityTypeIFrame960x540 = 5;

using UIImagePickerControllerImageURLExportPreset = long;
inline constexpr UIImagePickerControllerImageURLExportPreset
    UIImagePickerControllerImageURLExportPresetCompatible = 0;
inline constexpr UIImagePickerControllerImageURLExportPreset
    UIImagePickerControllerImageURLExportPresetCurrent = 1;

inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeMovie = "public.movie";

// The keys of the info the delegate receives (UIImagePickerMediaInfo).
inline constexpr const char* UIImagePickerControllerMediaType = "UIImagePickerControllerMediaType";
inline constexpr const char* UIImagePickerControllerMediaURL = "UIImagePickerControllerMediaURL";

// The system's photo and camera picker. The delegate (weak) is told, through the runtime,
// imagePickerController:didFinishPickingMediaWithInfo: ("v@:@@", a UIImagePickerMediaInfo) or
// imagePickerControllerDidCancel: ("v@:@"), once; it dismisses the picker itself, as on the
// device. Main thread only.
//
// Its page follows the source type when the view loads:
// - Camera: the picture the lens sees (CameraCapture), "Take Photo" when images are among the
//   media types, "Record" when movies are, then "Stop", and "Cancel". A photo is handed over
//   with its picture; a recording, as long as the clock ran between "Record" and "Stop" and
//   stopped at `videoMaximumDuration` at the latest, at the quality's size, by its file URL
//   (no URL when nothing could be written).
// - Library (and saved photos): one row per file of the photo library's folder, by relative
//   path, of the media types asked for, and "Cancel". A row hands over its file.
class UIImagePickerController : public UINavigationController {
  OBJC_CLASS(UIImagePickerController, UINavigationController);

  // The library always; the camera when either camera exists (the manifest's "device"
  // "sensors" "rearCamera" and "frontCamera").
  static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);
  static bool isCameraDeviceAvailable(UIImagePickerControllerCameraDevice device);
  // Images and movies for an available source; none otherwise.
  static std::vector<std::string> availableMediaTypesForSourceType(
      UIImagePickerControllerSourceType type);
  // Photo and video (as numbers) for an available camera; none otherwise.
  static std::vector<long> availableCaptureModesForCameraDevice(
      UIImagePickerControllerCameraDevice device);
  // Pixels of a recording: high 1920 x 1080, medium 480 x 360, low 192 x 144, and the sizes
  // the other names say; an unknown quality records as medium.
  static CGSize videoSizeForQuality(UIImagePickerControllerQualityType quality);

  UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
  // An unknown or unavailable source is refused.
  void setSourceType(UIImagePickerControllerSourceType type);
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  UIImagePickerControllerCameraDevice cameraDevice() const { return cameraDevice_; }
  // An unknown device is refused.
  void setCameraDevice(UIImagePickerControllerCameraDevice device);
  UIImagePickerControllerQualityType videoQuality() const { return videoQuality_; }
  void setVideoQuality(UIImagePickerControllerQualityType quality) { videoQuality_ = quality; }
  UIImagePickerControllerImageURLExportPreset imageExportPreset() const { return exportPreset_; }
  void setImageExportPreset(UIImagePickerControllerImageURLExportPreset preset) {
    exportPreset_ = preset;
  }
  // Seconds; 600 by default. Not positive or not finite: refused.
  double videoMaximumDuration() const { return videoMaximumDuration_; }
  void setVideoMaximumDuration(double seconds);

  // The camera's shutter: each answers false when the camera page cannot do it now (another
  // source, a media type not asked for, recording already or not yet).
  bool takePicture();
  bool startVideoCapture();
  void stopVideoCapture();
  bool isRecording() const { return recording_; }

  // How the picker ends; each tells the delegate once.
  void finishPickingWithInfo(const Ref<NSDictionary>& info);
  void cancel();

  void viewDidLoad() override;

 private:
  bool takeEnd();
  bool allowsMediaType(const char* type) const;
  void finishRecording(const std::string& path);

  UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
  std::vector<std::string> mediaTypes_{kUTTypeImage};
  bool allowsEditing_ = false;
  WeakRef<NSObject> delegate_;
  UIImagePickerControllerCameraDevice cameraDevice_ = UIImagePickerControllerCameraDeviceRear;
  UIImagePickerControllerQualityType videoQuality_ = UIImagePickerControllerQualityTypeMedium;
  UIImagePickerControllerImageURLExportPreset exportPreset_ =
      UIImagePickerControllerImageURLExportPresetCompatible;
  double videoMaximumDuration_ = 600;
  bool ended_ = false;
  bool recording_ = false;
  bool stopping_ = false;
  double recordingStart_ = 0;
  // Tells a maximum-length stop which recording it was set for.
  unsigned recordingNumber_ = 0;
};
