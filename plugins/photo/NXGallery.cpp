/*
 * Saves pictures and videos to the photo library and picks media out of it for a page. A save
 * carries its callback id through its closures, so saves may overlap. A pick is single: mOptions
 * describes it, while hasPendingOperation, export_ and NXPhotoSession keep a second one out. It
 * runs from pick through decidePick and presentPicker to a delegate or crop callback, which
 * answers the page, dismisses the picker and ends in closePickerController. Closing comes last
 * because it clears the options that answering and dismissing read.
 */
#include "plugins/photo/NXGallery.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "host/KJDeviceOSInfo.h"
#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVLocalizable.h"
#include "host/ZVURLEncoding.h"
#include "host/image/H5CoreImageLoader.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHAssetCreationRequest.h"
#include "platform/photos/PHMediaProbe.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIImagePickerController.h"
#include "platform/uikit/UIImagePickerMediaInfo.h"
#include "platform/uikit/UIPopoverController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "plugins/photo/NXPhotoSession.h"
#include "plugins/photo/UIImageFit.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerController.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"
#include "plugins/photo/picker/ZVTZPhotoPickerController.h"

// The strings are the selectors the pickers call on their delegate, so they must keep the delegate
// protocols' spelling even if a C++ method is renamed.
OBJC_IMPLEMENT(NXGallery) {
  using G = NXGallery;
  builder.classMethod<&G::authorizationStatus>("authorizationStatus")
      .action<&G::save>("save:")
      .action<&G::pick>("pick:")
      .method<
          &G::imagePickerController_didFinishPickingPhotos_sourceAssets_isSelectOriginalPhoto_infos>(
          "imagePickerController:didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:infos:")
      .method<&G::imagePickerController_didFinishPickingVideo_sourceAssets_isSelectOriginalPhoto>(
          "imagePickerController:didFinishPickingVideo:sourceAssets:isSelectOriginalPhoto:")
      .method<&G::tz_imagePickerControllerDidCancel>("tz_imagePickerControllerDidCancel:")
      .method<&G::tz_imagePickerControllerPickOverMaxCount>(
          "tz_imagePickerControllerPickOverMaxCount:")
      .method<&G::imagePickerController_didFinishPickingMediaWithInfo>(
          "imagePickerController:didFinishPickingMediaWithInfo:")
      .method<&G::imagePickerControllerDidCancel>("imagePickerControllerDidCancel:")
      .method<&G::popoverControllerDidDismissPopover>("popoverControllerDidDismissPopover:");
}

namespace {

// kNoFile and kNoLibrary share -3: the first belongs to saving, the second to picking, so the
// number has a meaning only together with the action that was called.
constexpr long kNoFile = -3;
constexpr long kNotMedia = -5;
constexpr long kDownloadFailed = -6;
constexpr long kCancelled = -2;
constexpr long kNoLibrary = -3;
constexpr long kNothingPicked = -4;
constexpr long kBusy = 7;
constexpr long kDenied = 8;
constexpr long kLimited = 10;
constexpr long kVideoFailed = 1;
constexpr const char* kOpenSettingsURL = "app-settings:";
constexpr const char* kSystemPickerSavePath = "_doc/";

bool accessLevels() {
  // Access levels exist from system version 14; before, the plain status is all there is.
  return UIDeviceSettings::current().majorSystemVersion() >= 14;
}

// The page's address test, `[a-zA-z]+://[^\s]*` (its "A-z" range kept): a scheme, "://" and
// no blanks. Read in one pass: the standard regex recurses per character and a page's long
// text overflowed the stack.
bool isValidUrl(std::string_view text) {
  const auto inScheme = [](char c) { return c >= 'A' && c <= 'z'; };
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const std::size_t scheme = std::find_if_not(text.begin(), text.end(), inScheme) - text.begin();
  if (scheme == 0 || !text.substr(scheme).starts_with("://")) return false;
  return std::none_of(text.begin() + scheme + 3, text.end(), blank);
}

std::string schemeOf(const std::string& url) {
  return ASCIIText::lowercased(url.substr(0, url.find("://")));
}

bool readableFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error) &&
         ::access(path.c_str(), R_OK) == 0;
}

// The old asset library's address of a library asset.
std::string assetURLOf(const std::string& localIdentifier, const ImageBytes& bytes) {
  std::string extension = "JPG";
  if (bytes.size() > 4 && bytes[0] == 0x89 && bytes[1] == 'P') extension = "PNG";
  if (bytes.size() > 4 && bytes[0] == 'G' && bytes[1] == 'I') extension = "GIF";
  return "assets-library://asset/asset." + extension + "?id=" + localIdentifier +
         "&ext=" + extension;
}

}  // namespace

// Gives back the session a running pick may hold, so it does not stay taken by a gallery that no
// longer exists. The raw pointer is used because self() cannot work during destruction.
NXGallery::~NXGallery() {
  NXPhotoSession::end(this);
}

// Needs an object already owned by a shared pointer, so it must not be called from a constructor
// or the destructor.
Ref<NXGallery> NXGallery::self() {
  return std::static_pointer_cast<NXGallery>(shared_from_this());
}

// From version 14 the read-write level is queried, because the older call reports limited access
// as plain authorized.
long NXGallery::phAuthorizationStatus() {
  return accessLevels() ? PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevelReadWrite)
                        : PHPhotoLibrary::authorizationStatus();
}

std::string NXGallery::authorizationStatus() {
  switch (phAuthorizationStatus()) {
    case PHAuthorizationStatusRestricted:
    case PHAuthorizationStatusDenied:
      return g_mvr_string_denied;
    // A page is told that limited access is authorized; the difference shows only in how save and
    // pick treat the status.
    case PHAuthorizationStatusAuthorized:
    case PHAuthorizationStatusLimited:
      return g_mvr_string_authorized;
    default:
      return g_mvr_string_notDetermined;
  }
}

// ---- save:

void NXGallery::save(Ref<NXMethod> command) {
  if (command == nullptr || command->arguments().empty()) return;
  // The file comes first here and the callback id second, whereas pick takes its callback id
  // first.
  const Json file = command->getArgumentAtIndex(0);
  const std::string callbackId =
      NXPluginParamHelper::getStringValue(command->getArgumentAtIndex(1));
  parsePHAuthorizationStatusAOperation(phAuthorizationStatus(), file, callbackId, false);
}

// Runs once for a status already decided, and twice when the user has to be asked: the second run
// gets the answer as status, with asked set.
void NXGallery::parsePHAuthorizationStatusAOperation(long status, const Json& file,
                                                     const std::string& callbackId, bool asked) {
  switch (status) {
    case PHAuthorizationStatusNotDetermined: {
      // If the status is still undecided after the prompt, asking again could loop, so the save
      // ends with kNoFile.
      if (asked) break;
      // Held weakly, so a prompt left open does not keep the gallery alive. If the gallery is gone
      // when the answer comes, the save is dropped.
      WeakRef<NXGallery> weak = self();
      // The answer comes on a global queue; the save goes on where pages are answered.
      auto answered = [weak, file, callbackId](long answer) {
        dispatch_async(dispatch_get_main_queue(), [weak, file, callbackId, answer] {
          if (auto gallery = weak.lock())
            gallery->parsePHAuthorizationStatusAOperation(answer, file, callbackId, true);
        });
      };
      // The request must use the same access level that phAuthorizationStatus queries, or the
      // answer would describe another permission.
      if (accessLevels()) {
        PHPhotoLibrary::requestAuthorizationForAccessLevel_handler(PHAccessLevelReadWrite,
                                                                   answered);
      } else {
        PHPhotoLibrary::requestAuthorization(answered);
      }
      return;
    }
    case PHAuthorizationStatusRestricted:
      // A restriction answers 1 and a refusal 2, both with a localized text; the remaining
      // failures here send kNoFile without one.
      return toErrorCallback_withCode_withMessage(
          callbackId, 1,
          ZVLocalizable::devLocalizedStringForKey("No access: PHAuthorizationStatusRestricted"));
    case PHAuthorizationStatusDenied:
      return toErrorCallback_withCode_withMessage(
          callbackId, 2,
          ZVLocalizable::devLocalizedStringForKey("No access: PHAuthorizationStatusDenied"));
    case PHAuthorizationStatusAuthorized:
      return saveImageByCommand(file, callbackId);
    case PHAuthorizationStatusLimited:
      if (!accessLevels()) break;
      std::fprintf(stderr, "%s\n",
                   ZVLocalizable::devLocalizedStringForKey(
                       "User has authorized this application for limited photo library access")
                       .c_str());
      return saveImageByCommand(file, callbackId);
    default:
      break;
  }
  toErrorCallback_withCode(callbackId, kNoFile);
}

// Remote pictures only over http(s); every local string goes through the confined conversion
// and must name a readable file.
void NXGallery::saveImageByCommand(const Json& file, const std::string& callbackId) {
  // A value that is not a string becomes empty text and so shares the kNoFile answer.
  const std::string text = file.is_string() ? file.get<std::string>() : "";
  if (text.empty()) return toErrorCallback_withCode(callbackId, kNoFile);
  if (isValidUrl(text) && schemeOf(text) != "file") {
    const std::string scheme = schemeOf(text);
    if (scheme != "http" && scheme != "https") return toErrorCallback_withCode(callbackId, kNoFile);
    return saveRemoteImage(ZVURLEncoding::zv_URLEncode(text), callbackId);
  }
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  // Relative names are resolved against the frame's base address; without a frame the base is
  // empty.
  const std::string path = KJPathUtil::h5Path2SysPath_basePath_context(
      text, frame == nullptr ? "" : frame->baseURL(), appContext());
  if (!readableFile(path)) return toErrorCallback_withCode(callbackId, kNoFile);
  saveLocalFile(path, callbackId);
}

void NXGallery::saveLocalFile(const std::string& path, const std::string& callbackId) {
  // The kind comes from the file name, not from the contents. A name of unknown kind is handed
  // over as a photo.
  const auto kind = PHMediaProbe::kindOfName(std::filesystem::path(path).filename().string());
  const bool video = kind && kind->first == PHAssetMediaTypeVideo;
  const std::string url = PercentEncoding::fileURLWithPath(path);
  WeakRef<NXGallery> weak = self();
  PHPhotoLibrary::sharedPhotoLibrary()->performChanges_completionHandler(
      [path, url, video] {
        if (video) {
          // The video request takes the plain path, while the photo resource below takes the file
          // URL; the two are not interchangeable.
          PHAssetCreationRequest::creationRequestForAssetFromVideoAtFileURL(path);
          return;
        }
        if (auto request = PHAssetCreationRequest::creationRequestForAsset())
          request->addResourceWithType_fileURL_options(PHAssetResourceTypePhoto, url, {});
      },
      [weak, callbackId, url](bool success, Ref<NSError> error) {
        // The photo library calls its completion on a queue of its own, so the answer is moved to
        // the main one.
        dispatch_async(dispatch_get_main_queue(), [weak, callbackId, url, success, error] {
          auto gallery = weak.lock();
          if (gallery == nullptr) return;
          if (!success) return gallery->toErrorCallback_withNSError(callbackId, error);
          // The page gets the address of the source file it named, not a library address as after
          // a remote save.
          gallery->toSucessCallback_withJSON(callbackId, Json{{"path", url}});
        });
      });
}

// ---- remote pictures

void NXGallery::saveRemoteImage(const std::string& url, const std::string& callbackId) {
  Ref<H5CoreImageLoader> loader = MVRCore::Instance()->imageLoader();
  if (loader == nullptr) return toErrorCallback_withCode(callbackId, kDownloadFailed);
  // The callback id travels in the user info, and both loader callbacks read it back from there.
  // No member remembers it, so downloads running side by side cannot mix up their answers.
  loader->loadImage_savePath_delegate_withUserInfo_limits(
      url, "", self(), Json{{"cbid", callbackId}}, {0, kRemoteTimeout, kRemoteMaxBytes});
}

void NXGallery::imageLoaded_imagePath_type_userInfo(const ImageBytes& image, const std::string&,
                                                    long, const Json& userInfo) {
  const std::string callbackId = userInfo.value("cbid", "");
  // Within the decoder's pixel cap, and a picture at all.
  if (UIImage::imageWithData(image) == nullptr) {
    return toErrorCallback_withCode(callbackId, kNotMedia);
  }
  // The new asset's identifier is known only inside the change block but needed in the completion,
  // so both closures share this string.
  auto created = std::make_shared<std::string>();
  WeakRef<NXGallery> weak = self();
  PHPhotoLibrary::sharedPhotoLibrary()->performChanges_completionHandler(
      [image, created] {
        auto request = PHAssetCreationRequest::creationRequestForAsset();
        if (request == nullptr) return;
        // The library receives the bytes as they were downloaded. The decoding above serves as a
        // test, so the picture is not encoded again.
        request->addResourceWithType_data_options(PHAssetResourceTypePhoto, image, {});
        *created = request->placeholderForCreatedAsset()->localIdentifier();
      },
      [weak, callbackId, created, image](bool success, Ref<NSError> error) {
        // An empty address stands for failure from here on, which spares passing the success flag
        // to saveImageResult.
        const std::string assetURL = success ? assetURLOf(*created, image) : "";
        dispatch_async(dispatch_get_main_queue(), [weak, callbackId, assetURL, error] {
          if (auto gallery = weak.lock()) gallery->saveImageResult(callbackId, assetURL, error);
        });
      });
}

// A failed download is answered with -6 whatever the reason; the loader's own text is not passed
// to the page.
void NXGallery::imageloadError_userInfo(const std::string&, const Json& userInfo) {
  toErrorCallback_withCode(userInfo.value("cbid", ""), kDownloadFailed);
}

void NXGallery::saveImageResult(const std::string& callbackId, const std::string& assetURL,
                                const Ref<NSError>& error) {
  // Either sign of failure is enough, since a failed change may arrive with an empty address and
  // no error object.
  if (error != nullptr || assetURL.empty()) return toErrorCallback_withNSError(callbackId, error);
  toSucessCallback_withJSON(callbackId, Json{{"path", assetURL}});
}

// ---- pick:

// A pick on screen or exporting, or any capture: the running one keeps everything it owns.
bool NXGallery::isBusy() {
  // This test must come before the session probe: the probe ends the session it began, which would
  // release the one a running pick or export of this gallery still holds.
  if (hasPendingOperation || (export_ != nullptr && export_->isRunning())) return true;
  // Begun just to learn whether another user holds the session, then ended at once. The lasting
  // hold is taken in presentPicker, after permission is settled.
  if (!NXPhotoSession::begin(this)) return true;
  NXPhotoSession::end(this);
  return false;
}

void NXGallery::pick(Ref<NXMethod> command) {
  if (command == nullptr || command->arguments().empty()) return;
  // Made at the first pick and kept for later ones. makePicker uses it without a null test, so it
  // must exist before a picker is built.
  if (_defalutSelectImages == nullptr) _defalutSelectImages = objc_new<NXGallerySelection>();
  const std::string callbackId =
      NXPluginParamHelper::getStringValue(command->getArgumentAtIndex(0));
  // Refused before mOptions is touched, so the running pick keeps its options and callback id.
  if (isBusy()) return toErrorCallback_withCode(callbackId, kBusy);
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  auto option = NXGalleryOption::optionWithJSON_withStaffRect(
      command->getArgumentAtIndex(1), frame == nullptr ? CGRect{} : frame->bounds());
  // A separate callback that is told when the user tries to select more than the maximum; the
  // pick's own result goes to callbackId.
  option->onmaxedCBId = NXPluginParamHelper::getStringValue(command->getArgumentAtIndex(2));
  option->callbackId = callbackId;
  Ref<MVRAppContext> context = appContext();
  const Json settings = context == nullptr ? Json::object() : context->settings();
  // The limit comes from the app's settings. The test precedes the assignment of mOptions, so a
  // refused crop leaves no pick behind.
  if (!option->isCropValidWithMaxSide(NXBaseOption::cropMaxSideOf(settings))) {
    return toErrorCallback_withCode(callbackId, kNotMedia);
  }
  mOptions = option;
  // Holds 0 or an error code, so decidePick can hand it on directly as the code to answer.
  const long availability = UIImagePickerController::isSourceTypeAvailable(
                                UIImagePickerControllerSourceTypeSavedPhotosAlbum)
                                ? 0
                                : kNoLibrary;
  decidePick(phAuthorizationStatus(), availability, false);
}

// Chooses between picker, alert and error from the library status. Like the save path it may run
// twice, with asked set on the second run after the system prompt.
void NXGallery::decidePick(long status, long availability, bool asked) {
  const Ref<NXGalleryOption> option = mOptions;
  if (option == nullptr) return;
  const std::string& callbackId = option->callbackId;
  switch (status) {
    case PHAuthorizationStatusAuthorized:
      return presentPicker(option);
    // After the prompt, status 0 is passed instead of the real one. It matches no alert text, so
    // showPermissionAlert just closes the pick.
    case PHAuthorizationStatusDenied:
      // A first refusal in the system prompt shows no settings alert.
      return callbakcErrorCode_status_callbackId(kDenied, asked ? 0 : status, callbackId);
    case PHAuthorizationStatusRestricted:
      // With the album source available, a restriction answers 8; without it, the more basic -3
      // goes out instead.
      return callbakcErrorCode_status_callbackId(availability == 0 ? kDenied : availability, status,
                                                 callbackId);
    case PHAuthorizationStatusNotDetermined: {
      if (asked) break;
      WeakRef<NXGallery> weak = self();
      PHPhotoLibrary::requestAuthorization([weak, option, availability](long answer) {
        dispatch_async(dispatch_get_main_queue(), [weak, option, availability, answer] {
          auto gallery = weak.lock();
          // The pick may have been closed or replaced while the prompt was up. Comparing the
          // option keeps an old answer from opening a picker for a new call.
          if (gallery != nullptr && gallery->mOptions == option)
            gallery->decidePick(answer, availability, true);
        });
      });
      return;
    }
    case PHAuthorizationStatusLimited:
      if (!accessLevels() || asked) break;
      return callbakcErrorCode_status_callbackId(kLimited, status, callbackId);
    default:
      break;
  }
  callbakcErrorCode_status_callbackId(availability, asked ? 0 : status, callbackId);
}

void NXGallery::callbakcErrorCode_status_callbackId(long code, long status,
                                                    const std::string& callbackId) {
  if (code == 0) return;
  // Limited access is not a failure, since the picker can still open, so no error is sent for it.
  // Other codes go out before any alert is shown.
  if (code != kLimited) toErrorCallback_withCode(callbackId, code);
  if (mOptions != nullptr && mOptions->permissionAlert) {
    return showPermissionAlert(code, status, callbackId);
  }
  // Without the alert option, limited access goes straight to the picker, and a real error has
  // nothing left to do but close.
  if (code == kLimited) return presentPicker(mOptions);
  closePickerController();
}

void NXGallery::showPermissionAlert(long code, long status, const std::string& callbackId) {
  using Texts = ZVTZImagePickerResources;
  const bool limited = status == PHAuthorizationStatusLimited && accessLevels();
  std::string title;
  std::string message;
  if (status == PHAuthorizationStatusDenied) {
    title = Texts::zvtz_localizedStringForKey("Can not access photos in album");
    message = Texts::zvtz_localizedStringForKey("No photo access");
  } else if (limited) {
    title = Texts::zvtz_localizedStringForKey("Can not access all photos in album");
    message = Texts::zvtz_localizedStringForKey("Photo access restricted");
  }
  // No text means there is nothing to show. A restriction with code 8, for example, matches
  // neither case above and closes the pick, its error having been sent already.
  if (title.empty() || message.empty()) {
    if (code == kLimited) return presentPicker(mOptions);
    return closePickerController();
  }
  auto alert = UIAlertController::alertControllerWithTitle_message_preferredStyle(
      title, message, UIAlertControllerStyleAlert);
  WeakRef<NXGallery> weak = self();
  // Captured by the buttons so that a late tap still names the pick it belongs to; presentPicker
  // ignores an option that is no longer current.
  const Ref<NXGalleryOption> option = mOptions;
  alert->addAction(UIAlertAction::actionWithTitle_style_handler(
      Texts::zvtz_localizedStringForKey("Go to system settings"), UIAlertActionStyleDefault,
      [weak, option, code](const Ref<UIAlertAction>&) {
        auto gallery = weak.lock();
        if (gallery == nullptr) return;
        // With limited access the picker opens as well as the settings page. After a refusal the
        // error is already out, so the pick is closed before leaving for the settings.
        if (code == kLimited) {
          gallery->presentPicker(option);
        } else {
          gallery->closePickerController();
        }
        Ref<UIApplication> application = UIApplication::sharedApplication();
        if (application->canOpenURL(kOpenSettingsURL)) application->openURL(kOpenSettingsURL);
      }));
  // The extra button goes on with the photos already allowed; it makes no sense after a refusal,
  // where there are none.
  if (limited) {
    alert->addAction(UIAlertAction::actionWithTitle_style_handler(
        Texts::zvtz_localizedStringForKey("Limit Alert Tips"), UIAlertActionStyleDefault,
        [weak, option](const Ref<UIAlertAction>&) {
          if (auto gallery = weak.lock()) gallery->presentPicker(option);
        }));
  }
  alert->addAction(UIAlertAction::actionWithTitle_style_handler(
      Texts::zvtz_localizedStringForKey("Cancel"), UIAlertActionStyleCancel,
      [weak, callbackId](const Ref<UIAlertAction>&) {
        auto gallery = weak.lock();
        if (gallery == nullptr) return;
        gallery->toErrorCallback_withCode(callbackId, kCancelled);
        gallery->closePickerController();
      }));
  dispatch_async(dispatch_get_main_queue(), [weak, alert] {
    auto gallery = weak.lock();
    // The gallery or its page may be gone by the time this runs, and then no alert appears.
    Ref<UIViewController> root = gallery == nullptr ? nullptr : gallery->rootViewController();
    if (root != nullptr) root->presentViewController_animated_completion(alert, true, nullptr);
  });
}

void NXGallery::presentPicker(const Ref<NXGalleryOption>& option) {
  // Permission and alert closures keep the option they were made for. One that differs from
  // mOptions belongs to a pick already closed, and showing a picker for it would leave nobody to
  // answer.
  if (option == nullptr || option != mOptions) return;
  // A capture may have started while access was asked.
  if (hasPendingOperation || !NXPhotoSession::begin(this)) {
    return toErrorCallback_withCode(option->callbackId, kBusy);
  }
  // The oldest systems get the system picker.
  if (KJDeviceOSInfo::systemVersion() <= 0) {
    auto picker = objc_new<UIImagePickerController>();
    picker->setDelegate(self());
    picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
    // A filter of 2 offers movies, 1 offers images, and other values offer both.
    if (option->filters == 2) {
      picker->setMediaTypes({kUTTypeMovie});
    } else if (option->filters == 1) {
      picker->setMediaTypes({kUTTypeImage});
    } else {
      picker->setMediaTypes({kUTTypeMovie, kUTTypeImage});
    }
    systemPickerController = picker;
  } else {
    // The manager is shared between picks, so its option, context and crop callbacks are set anew
    // here. Clearing the callbacks first keeps those of an earlier crop from firing in a pick
    // without one.
    Ref<ZVTZImageManager> manager = ZVTZImageManager::manager();
    manager->option = option;
    manager->appContext = appContext();
    manager->cropSuccessCallback = nullptr;
    manager->cropFailCallback = nullptr;
    manager->cropCancelCallback = nullptr;
    if (option->cropWidth > 0 && option->cropHeight > 0) setCropCallbacks(option);
    pickerController = makePicker(option);
  }
  // The picker has to be stored in its member by now, because the call takes its content from
  // there.
  popImgaeControllerWithOptions(option);
}

Ref<ZVTZImagePickerController> NXGallery::makePicker(const Ref<NXGalleryOption>& option) {
  auto picker = objc_new<ZVTZImagePickerController>()->initWithMaxImagesCount_columnNumber_delegate(
      option->maximum, 4, self());
  // The same filter values as for the system picker, expressed as exclusions: 1 turns videos off
  // and 2 turns images off.
  picker->setAllowPickingVideo(option->filters != 1);
  picker->setAllowPickingImage(option->filters != 2);
  picker->allowPreview = true;
  // The picker must stay up while the chosen files are exported, so the finishing methods here
  // dismiss it themselves.
  picker->autoDismiss = false;
  picker->allowTakeVideo = false;
  picker->allowTakePicture = false;
  picker->allowPickingGif = true;
  // Replaces the maximum given at construction: a pick that is not multiple allows one item,
  // whatever maximum the page sent.
  picker->setMaxImagesCount(option->multiple ? option->maximum : 1);
  // A crop works on one still image and yields one JPEG, so the count drops to 1 even for a
  // multiple pick and GIFs are turned off.
  if (option->crop.is_object() && option->cropWidth > 0 && option->cropHeight > 0) {
    picker->setMaxImagesCount(1);
    picker->allowPickingGif = false;
  }
  if (option->filters != 1) picker->allowPickingMultipleVideo = true;
  if (option->filters == 2) picker->allowPickingOriginalPhoto = false;
  Ref<MVRAppContext> context = appContext();
  const std::string appID =
      context != nullptr && context->appInfo() != nullptr ? context->appInfo()->appID() : "";
  // The page names its earlier choices by path; the kept selection turns them back into assets, so
  // they appear already selected.
  const auto preselected = _defalutSelectImages->assetsForPaths_appID(option->selected, appID);
  picker->setShowSelectedIndex(true);
  if (!preselected.empty()) picker->setSelectedAssets(preselected);
  // 0 takes away the choice of the original photo, 1 preselects it, 2 leaves the picker as it was
  // built, and any other value offers the choice.
  switch (option->compressMode) {
    case 0:
      picker->allowPickingOriginalPhoto = false;
      break;
    case 1:
      picker->isSelectOriginalPhoto = true;
      ZVTZImageManager::manager()->originImageOnly = true;
      break;
    case 2:
      break;
    default:
      picker->allowPickingOriginalPhoto = true;
  }
  // The grid was pushed, and read the flag, while the picker was made.
  if (picker->photoPickerVc != nullptr) {
    picker->photoPickerVc->isSelectOriginalPhoto = picker->isSelectOriginalPhoto;
  }
  return picker;
}

// The conditions must hold together: an early enough system, an existing popover class and a
// tablet. The class is looked up by name because a system may lack it.
bool NXGallery::popoverSupported() const {
  return KJDeviceOSInfo::systemVersion() <= 2 &&
         NSClassFromString("UIPopoverController") != nullptr &&
         UIDeviceSettings::current().idiom == UIUserInterfaceIdiomPad;
}

CGRect NXGallery::getDefaultPopRect() const {
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  const CGPoint centre = frame == nullptr ? CGPoint{} : frame->center();
  // A one-point anchor 240 above the frame's centre: a centre of (384, 512) gives (384, 272). It
  // is used when the page gave no valid rectangle.
  return CGRectMake(centre.x, centre.y - 240, 1, 1);
}

void NXGallery::popImgaeControllerWithOptions(const Ref<NXGalleryOption>& option) {
  // At most one of the two pickers is set, as presentPicker creates one and closePickerController
  // clears both.
  Ref<UIViewController> content = systemPickerController;
  if (content == nullptr) content = pickerController;
  if (popoverSupported()) {
    // closePickerController drops the popover, so a new pick builds one around its own content
    // instead of showing the old picker again.
    if (popoverController == nullptr) {
      popoverController = objc_new<UIPopoverController>()->initWithContentViewController(content);
    }
    popoverController->setDelegate(self());
    popoverController->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        option->rectValid ? option->rect : getDefaultPopRect(), JSFrameContext(),
        option->rectValid ? UIPopoverArrowDirectionAny : UIPopoverArrowDirectionUp,
        option->animation);
  } else {
    presentViewController_animated_completion(content, option->animation, nullptr);
  }
  // From here on isBusy refuses another pick, until a delegate call or closePickerController
  // clears the flag.
  hasPendingOperation = true;
}

// ---- crop mode

void NXGallery::setCropCallbacks(const Ref<NXGalleryOption>& option) {
  Ref<ZVTZImageManager> manager = ZVTZImageManager::manager();
  WeakRef<NXGallery> weak = self();
  // This callback stays on the caller's queue, because cropSucceeded encodes and writes a file.
  // The other two move to the main queue, where they touch the interface.
  manager->cropSuccessCallback = [weak, option](Ref<UIImage> image) {
    if (auto gallery = weak.lock()) gallery->cropSucceeded(std::move(image), option);
  };
  manager->cropFailCallback = [weak, callbackId = option->callbackId](Ref<NSError>) {
    dispatch_async(dispatch_get_main_queue(), [weak, callbackId] {
      if (auto gallery = weak.lock()) gallery->answerCrop(callbackId, "", false);
    });
  };
  // A cancelled crop removes just the editor from the navigation stack. The picker remains for
  // another choice, so the page gets no answer yet.
  manager->cropCancelCallback = [](Ref<NSObject> editor) {
    dispatch_async(dispatch_get_main_queue(), [editor] {
      auto controller = std::dynamic_pointer_cast<UIViewController>(editor);
      if (controller == nullptr) return;
      if (auto navigation = controller->navigationController())
        navigation->popViewControllerAnimated(false);
    });
  };
}

// Runs on the editor's queue: the name is reserved and the JPEG written whole over it there.
void NXGallery::cropSucceeded(Ref<UIImage> image, const Ref<NXGalleryOption>& option) {
  // With resize set, the cropped image is fitted to the size the page asked for; otherwise it
  // keeps the pixels the editor delivered.
  if (image != nullptr && option->resize) {
    image = UIImageFit::imageByFittingImage_toSize(
        image, CGSizeMake(option->cropWidth, option->cropHeight));
  }
  std::string path;
  bool written = false;
  // The option counts quality from 0 to 100 and the encoder from 0 to 1, so 80 becomes 0.8. A null
  // image ends as a missing JPEG and thus as a failed write.
  const auto jpeg =
      image == nullptr ? std::nullopt : image->JPEGRepresentation(option->quality / 100.0);
  if (jpeg) {
    // The suggested name is the time in whole seconds, such as "1700000000.jpg", so crops within
    // one second suggest the same name.
    char name[40];
    std::snprintf(name, sizeof name, "%.0f.jpg", NSDate::date().timeIntervalSince1970());
    path = KJPathUtil::absolutePath_suggestedPath_suggestedFilename_prefix_suffix_context(
        option->savePath.value_or(""), "", name, "photo_", "png", appContext());
    written = !path.empty() &&
              AtomicFile::write(path, std::string_view(reinterpret_cast<const char*>(jpeg->data()),
                                                       jpeg->size()));
    // The path is already reserved on disk, so a failed write must remove it or an empty file
    // would stay behind.
    if (!written && !path.empty()) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
  // The album copy is an extra: its error is ignored, and the page's answer depends on the written
  // file alone.
  if (written && option->saveToAlbum) {
    ZVTZImageManager::manager()->savePhotoWithImage_completion(image, [](Ref<NSError>) {});
  }
  WeakRef<NXGallery> weak = self();
  dispatch_async(dispatch_get_main_queue(), [weak, callbackId = option->callbackId, path, written] {
    if (auto gallery = weak.lock()) gallery->answerCrop(callbackId, path, written);
  });
}

void NXGallery::answerCrop(const std::string& callbackId, const std::string& path, bool written) {
  // Dismissing reads the animation choice from mOptions and the popover member, both of which
  // closePickerController clears, so it has to come first.
  dismissImagePickerController();
  if (written) {
    // A crop gives a single file, but it is reported in a list and with "multiple" true, whatever
    // the page asked for.
    toSucessCallback_withJSON(
        callbackId,
        Json{{"files", Json::array({PercentEncoding::fileURLWithPath(path)})}, {"multiple", true}});
  } else {
    toErrorCallback_withCode(callbackId, kNotMedia);
  }
  closePickerController();
}

// ---- the picker's answers

void NXGallery::
    imagePickerController_didFinishPickingPhotos_sourceAssets_isSelectOriginalPhoto_infos(
        Ref<NSObject> sender, Ref<NSArray> photos, Ref<NSArray> assets, bool original,
        Ref<NSArray>) {
  // closePickerController clears the member, so a late call from an earlier picker no longer
  // matches and is ignored.
  if (sender == nullptr || sender != pickerController || mOptions == nullptr) return;
  // The choice is over, and the running export takes over the task of keeping isBusy true.
  hasPendingOperation = false;
  const Ref<NXGalleryOption> option = mOptions;
  std::vector<Ref<PHAsset>> picked;
  if (assets != nullptr) {
    for (const Ref<NSObject>& object : assets->objects()) {
      // Objects that are not library assets are left out here, so the list can end up empty
      // although the picker reported a choice.
      if (auto asset = std::dynamic_pointer_cast<PHAsset>(object)) picked.push_back(asset);
    }
  }
  // The photos serve just as a sign that something was chosen; the export works from the assets.
  // An empty choice is answered as status 2 with the bare number -4.
  if (photos == nullptr || photos->count() == 0 || picked.empty()) {
    sendInt(option->callbackId, 2, kNothingPicked);
    dismissImagePickerController();
    return closePickerController();
  }
  WeakRef<NXGallery> weak = self();
  // The callback id and the multiple flag are copied into the closure, because a closing frame can
  // clear mOptions while the export still runs.
  export_ = NXGalleryExport::exportWithOption(
      option, std::move(picked), original, appContext(), _defalutSelectImages,
      [weak, callbackId = option->callbackId,
       multiple = option->multiple](std::vector<std::string> files) {
        if (auto gallery = weak.lock()) gallery->exportFinished(callbackId, multiple, files);
      });
  export_->start();
}

void NXGallery::exportFinished(const std::string& callbackId, bool multiple,
                               const std::vector<std::string>& files) {
  // Cleared before closePickerController, which keeps the session as long as it sees a running
  // export. Left set, it could keep later captures and picks out.
  export_ = nullptr;
  // The picker may already be gone if the frame closed during the export, hence the null test.
  if (pickerController != nullptr) pickerController->hideProgressHUD();
  dismissImagePickerController();
  if (files.empty()) {
    sendInt(callbackId, 2, kNotMedia);
  } else {
    // The strings from the export go to the page as they are, without the file URL conversion that
    // the crop and system picker answers apply.
    toSucessCallback_withJSON(callbackId, Json{{"multiple", multiple}, {"files", files}});
  }
  closePickerController();
}

void NXGallery::imagePickerController_didFinishPickingVideo_sourceAssets_isSelectOriginalPhoto(
    Ref<NSObject> sender, Ref<NSObject>, Ref<NSObject> object, bool original) {
  if (sender == nullptr || sender != pickerController || mOptions == nullptr) return;
  hasPendingOperation = false;
  const Ref<NXGalleryOption> option = mOptions;
  Ref<ZVTZImageManager> manager = ZVTZImageManager::manager();
  manager->isSelectOriginalPhoto = original;
  WeakRef<NXGallery> weak = self();
  // Serves both success and failure: an empty location means failure and is answered with code 1.
  // The work moves to the main queue, as the exporter may call back elsewhere.
  auto answer = [weak, option](std::string location) {
    dispatch_async(dispatch_get_main_queue(), [weak, option, location] {
      auto gallery = weak.lock();
      if (gallery == nullptr) return;
      if (gallery->pickerController != nullptr) gallery->pickerController->hideProgressHUD();
      gallery->dismissImagePickerController();
      if (location.empty()) {
        gallery->toErrorCallback_withCode(option->callbackId, kVideoFailed);
      } else {
        gallery->toSucessCallback_withJSON(
            option->callbackId,
            Json{{"multiple", option->multiple}, {"files", Json::array({location})}});
      }
      // Clears the shared state only while it still belongs to this video's pick.
      if (gallery->mOptions == option) gallery->closePickerController();
    });
  };
  manager->getVideoOutputPathWithAsset_presetName_success_failure(
      std::dynamic_pointer_cast<PHAsset>(object), AVAssetExportPreset640x480, answer,
      [answer](std::string message, Ref<NSError> error) {
        // The export's message and error go to the log; the page sees just the code.
        std::fprintf(stderr, "%s: %s,error:%s\n",
                     ZVLocalizable::devLocalizedStringForKey("Video export failed").c_str(),
                     message.c_str(), error == nullptr ? "" : error->description().c_str());
        answer("");
      });
}

// The old asset library still reports a refusal on systems that have it.
long NXGallery::cancelCode() const {
  const bool refused = KJDeviceOSInfo::systemVersion() > 0 &&
                       PHPhotoLibrary::authorizationStatus() == PHAuthorizationStatusDenied;
  // A user who closes the picker after refusing access is thus reported as denied, 8, and not as a
  // plain cancel, -2.
  return refused ? kDenied : kCancelled;
}

void NXGallery::tz_imagePickerControllerDidCancel(Ref<NSObject> sender) {
  if (sender == nullptr || sender != pickerController || mOptions == nullptr) return;
  hasPendingOperation = false;
  dismissImagePickerController();
  // Needs mOptions for the callback id, so it must run before closePickerController drops it.
  toErrorCallback_withCode(mOptions->callbackId, cancelCode());
  closePickerController();
}

void NXGallery::tz_imagePickerControllerPickOverMaxCount(Ref<NSObject>) {
  if (mOptions == nullptr) return;
  // The callback is kept, because the picker stays open and the user can run into the maximum
  // again.
  toSucessCallback_withInt_keepCallback(mOptions->onmaxedCBId, 0, true);
}

// ---- the system picker (oldest systems)

void NXGallery::imagePickerController_didFinishPickingMediaWithInfo(
    Ref<UIImagePickerController> sender, Ref<UIImagePickerMediaInfo> info) {
  if (sender == nullptr || sender != systemPickerController || mOptions == nullptr ||
      info == nullptr) {
    return;
  }
  // Stays up until answerSystemPick takes it down. hasPendingOperation also stays set meanwhile,
  // so a new pick is refused while the file is written.
  UIProgressHUD::show();
  const Ref<NXGalleryOption> option = mOptions;
  WeakRef<NXGallery> weak = self();
  // Reading a whole movie or encoding a PNG would block the main thread.
  MVRCore::runInBackgroud([weak, info, option] {
    if (auto gallery = weak.lock()) gallery->saveSystemPick(info, option);
  });
}

void NXGallery::saveSystemPick(Ref<UIImagePickerMediaInfo> info,
                               const Ref<NXGalleryOption>& option) {
  // Anything not marked as a movie is handled as an image; if it has none, no bytes are produced
  // and the pick fails.
  const bool movie = info->json().value(UIImagePickerControllerMediaType, "") == kUTTypeMovie;
  std::optional<std::string> bytes;
  if (movie) {
    const std::string url = info->json().value(UIImagePickerControllerMediaURL, "");
    if (url.rfind("file://", 0) == 0) {
      bytes = AtomicFile::read(PercentEncoding::decode(url.substr(7)).value_or(""));
    }
  } else if (Ref<UIImage> image = info->originalImage()) {
    // The rotation is worked into the pixels first, because it would be lost in the PNG data.
    Ref<UIImage> upright = image->imageByOrientingUp();
    if (auto png = upright == nullptr ? std::nullopt : upright->PNGRepresentation())
      bytes = std::string(png->begin(), png->end());
  }
  std::string path;
  if (bytes) {
    Ref<MVRAppContext> context = appContext();
    // With no path from the page the file goes under "_doc/", and the kind of media decides its
    // prefix and extension.
    path = KJPathUtil::absolutePath_prefix_suffix_allowSameName_context(
        option->savePath.value_or(kSystemPickerSavePath), movie ? "video_" : "photo_",
        movie ? "mov" : "png", false, context);
    // The target must be one the app may write to, tested before anything is written. Refusal and
    // write error both clear the path, which answerSystemPick reads as failure.
    if (!KJPathUtil::allowsWritePath_withContext(path, context) ||
        !AtomicFile::write(path, *bytes)) {
      path.clear();
    }
  }
  WeakRef<NXGallery> weak = self();
  dispatch_async(dispatch_get_main_queue(), [weak, callbackId = option->callbackId, path] {
    if (auto gallery = weak.lock()) gallery->answerSystemPick(callbackId, path);
  });
}

// Main-thread end of a system pick: it removes the progress display, answers with one file or the
// bare code -5, and closes the pick.
void NXGallery::answerSystemPick(const std::string& callbackId, const std::string& path) {
  UIProgressHUD::dismiss();
  dismissImagePickerController();
  if (path.empty()) {
    sendInt(callbackId, 2, kNotMedia);
  } else {
    toSucessCallback_withJSON(
        callbackId, Json{{"multiple", false},
                         {"files", Json::array({PercentEncoding::fileURLWithPath(path)})}});
  }
  closePickerController();
}

void NXGallery::imagePickerControllerDidCancel(Ref<UIImagePickerController> sender) {
  if (sender == nullptr || sender != systemPickerController || mOptions == nullptr) return;
  dismissImagePickerController();
  // Reports a plain cancel, without the check for refused access that the other picker's cancel
  // makes through cancelCode.
  toErrorCallback_withCode(mOptions->callbackId, kCancelled);
  closePickerController();
}

// The user closing the popover counts as a cancel. A report from a popover of an earlier pick does
// not match the member and is ignored.
void NXGallery::popoverControllerDidDismissPopover(Ref<UIPopoverController> popover) {
  if (popover == nullptr || popover != popoverController) return;
  dismissImagePickerController();
  if (mOptions != nullptr && !mOptions->callbackId.empty()) {
    popoverController = nullptr;
    toErrorCallback_withCode(mOptions->callbackId, cancelCode());
  }
  closePickerController();
}

// ---- closing

void NXGallery::dismissImagePickerController() {
  const bool animated = mOptions == nullptr || mOptions->animation;
  if (popoverController != nullptr) {
    popoverController->dismissPopoverAnimated(animated);
    // With the delegate gone, the popover cannot report this dismissal as a cancel by the user.
    popoverController->setDelegate(nullptr);
  } else {
    dismissViewControllerAnimated_completion(animated, nullptr);
  }
  if (KJDeviceOSInfo::systemVersion() <= 1) {
    UIApplication::sharedApplication()->setStatusBarStyle(
        static_cast<UIStatusBarStyle>(_statusBarStyle));
  }
}

// Common end of a pick: it clears the state but neither answers the page nor removes the picker
// from the screen, so callers do that first. It may also run when no picker was made, since the
// pointers are tested.
void NXGallery::closePickerController() {
  hasPendingOperation = false;
  // A picker can live on while it animates away, so it is cut off from the gallery before the
  // reference is dropped.
  if (pickerController != nullptr) pickerController->setPickerDelegate(nullptr);
  if (systemPickerController != nullptr) systemPickerController->setDelegate(nullptr);
  if (popoverController != nullptr) popoverController->setDelegate(nullptr);
  pickerController = nullptr;
  systemPickerController = nullptr;
  popoverController = nullptr;
  mOptions = nullptr;
  // The shared manager would otherwise keep the crop closures, and the option they hold, after the
  // pick is over.
  Ref<ZVTZImageManager> manager = ZVTZImageManager::manager();
  manager->cropSuccessCallback = nullptr;
  manager->cropFailCallback = nullptr;
  manager->cropCancelCallback = nullptr;
  // When the frame closes during an export the session stays taken; exportFinished clears export_
  // and comes back here to release it.
  if (export_ == nullptr || !export_->isRunning()) NXPhotoSession::end(this);
}

void NXGallery::onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) {
  // Other frames may close while this gallery's pick is running; they must not end it.
  if (frame != JSFrameContext()) return;
  Ref<UIViewController> shown = systemPickerController;
  if (shown == nullptr) shown = pickerController;
  // Dismissal is asked for only if the picker is really in a window, since otherwise it could
  // close something else the page has on screen.
  if (shown != nullptr && shown->isViewLoaded() && shown->view()->window() != nullptr) {
    dismissImagePickerController();
  }
  closePickerController();
}

// Sends the number itself as the message, next to the status, so callers pass the failure code as
// the value.
void NXGallery::sendInt(const std::string& callbackId, long status, long value) const {
  sendResult(callbackId, MVRPluginResult::resultWithStatus_messageAsInt(
                             static_cast<MVRCommandStatus>(status), value));
}
