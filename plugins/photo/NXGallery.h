#pragma once

#include <cstdint>
#include <string>

#include "host/NXPlugin.h"
#include "host/image/H5CoreImageLoaderDelegate.h"
#include "platform/foundation/NSArray.h"
#include "plugins/photo/NXGalleryExport.h"
#include "plugins/photo/NXGalleryOption.h"
#include "plugins/photo/NXGallerySelection.h"

class UIImage;
class UIImagePickerController;
class UIImagePickerMediaInfo;
class UIPopoverController;
class ZVTZImagePickerController;

// The page API of the photo library: picking into files and saving into the library. Registered
// under its class name; the navigator reads its permission word through the class method
// `authorizationStatus`.
class NXGallery : public NXPlugin, public H5CoreImageLoaderDelegate {
  OBJC_CLASS(NXGallery, NXPlugin);
  using Json = NXPlugin::Json;

  ~NXGallery() override;

  // Bounds of a remote image `save:` downloads.
  static constexpr double kRemoteTimeout = 30;
  static constexpr std::uint64_t kRemoteMaxBytes = 52'428'800;

  // The library's read-write permission as a host word: restricted and denied give "denied",
  // authorized and limited "authorized", anything else "notDetermined". Requests nothing.
  static std::string authorizationStatus();

  // save: (file, callback id) puts a picture or a video into the library. The file is a page
  // path, a "file://" URL or an absolute path inside the application's roots, readable, or an
  // http(s) image. Answered once on the main thread: {"path": the file's URL, or the new
  // asset's library URL for a remote image}; restricted 1 and denied 2 with their texts; -3
  // for no usable file (or a status it does not know); -6 when the download fails; the
  // library's error when it refuses the file. First use asks for access. Without arguments
  // nothing happens; a closed frame hears nothing.
  void save(Ref<NXMethod> command);

  // pick: (callback id, options, over-maximum callback id) shows the photo picker (the system
  // one on the oldest systems, in a popover on a pad) and writes each picked asset under the
  // option's save path. Answered once: status 1 {"multiple", "files": file URLs}; status 2
  // with the number -4 (nothing picked) or -5 (nothing written); errors -2 cancelled, -3 no
  // library, -5 crop failed or too large, 1 single video failed, 7 a pick or capture already
  // runs (that one untouched), 8 no access. Limited access shows the picker; with
  // "permissionAlert" a refusal or limited access also shows the settings alert. Each
  // over-maximum tap sends 0 on the third id, which stays open.
  void pick(Ref<NXMethod> command);
  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) override;

  // The picker's delegate calls (main thread).
  void imagePickerController_didFinishPickingPhotos_sourceAssets_isSelectOriginalPhoto_infos(
      Ref<NSObject> picker, Ref<NSArray> photos, Ref<NSArray> assets, bool original,
      Ref<NSArray> infos);
  void imagePickerController_didFinishPickingVideo_sourceAssets_isSelectOriginalPhoto(
      Ref<NSObject> picker, Ref<NSObject> cover, Ref<NSObject> asset, bool original);
  void tz_imagePickerControllerDidCancel(Ref<NSObject> picker);
  void tz_imagePickerControllerPickOverMaxCount(Ref<NSObject> picker);
  // The system picker's and the popover's.
  void imagePickerController_didFinishPickingMediaWithInfo(Ref<UIImagePickerController> picker,
                                                           Ref<UIImagePickerMediaInfo> info);
  void imagePickerControllerDidCancel(Ref<UIImagePickerController> picker);
  void popoverControllerDidDismissPopover(Ref<UIPopoverController> popover);

  void imageLoaded_imagePath_type_userInfo(const ImageBytes& image, const std::string& imagePath,
                                           long type, const Json& userInfo) override;
  void imageloadError_userInfo(const std::string& reason, const Json& userInfo) override;

 private:
  Ref<NXGallery> self();
  static long phAuthorizationStatus();
  void parsePHAuthorizationStatusAOperation(long status, const Json& file,
                                            const std::string& callbackId, bool asked);
  void saveImageByCommand(const Json& file, const std::string& callbackId);
  void saveLocalFile(const std::string& path, const std::string& callbackId);
  void saveRemoteImage(const std::string& url, const std::string& callbackId);
  void saveImageResult(const std::string& callbackId, const std::string& assetURL,
                       const Ref<NSError>& error);

  // pick:
  bool isBusy();
  void decidePick(long status, long availability, bool asked);
  void callbakcErrorCode_status_callbackId(long code, long status, const std::string& callbackId);
  void showPermissionAlert(long code, long status, const std::string& callbackId);
  void presentPicker(const Ref<NXGalleryOption>& option);
  Ref<ZVTZImagePickerController> makePicker(const Ref<NXGalleryOption>& option);
  void setCropCallbacks(const Ref<NXGalleryOption>& option);
  void popImgaeControllerWithOptions(const Ref<NXGalleryOption>& option);
  bool popoverSupported() const;
  CGRect getDefaultPopRect() const;
  // Runs where the editor calls it.
  void cropSucceeded(Ref<UIImage> image, const Ref<NXGalleryOption>& option);
  void answerCrop(const std::string& callbackId, const std::string& path, bool written);
  void exportFinished(const std::string& callbackId, bool multiple,
                      const std::vector<std::string>& files);
  void saveSystemPick(Ref<UIImagePickerMediaInfo> info, const Ref<NXGalleryOption>& option);
  void answerSystemPick(const std::string& callbackId, const std::string& path);
  long cancelCode() const;
  void dismissImagePickerController();
  void closePickerController();
  void sendInt(const std::string& callbackId, long status, long value) const;

  Ref<NXGalleryOption> mOptions;
  Ref<ZVTZImagePickerController> pickerController;
  Ref<UIImagePickerController> systemPickerController;
  Ref<UIPopoverController> popoverController;
  bool hasPendingOperation = false;
  Ref<NXGallerySelection> _defalutSelectImages;
  Ref<NXGalleryExport> export_;
  long _statusBarStyle = 0;
};
