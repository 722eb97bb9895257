#include "plugins/photo/NXGallery.h"

#include <unistd.h>

#include <filesystem>
#include <regex>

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
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHAssetCreationRequest.h"
#include "platform/photos/PHMediaProbe.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(NXGallery) {
  builder.classMethod<&NXGallery::authorizationStatus>("authorizationStatus")
      .action<&NXGallery::save>("save:");
}

namespace {

constexpr long kNoFile = -3;
constexpr long kNotMedia = -5;
constexpr long kDownloadFailed = -6;

bool accessLevels() {
  // Access levels exist from system version 14; before, the plain status is all there is.
  return UIDeviceSettings::current().majorSystemVersion() >= 14;
}

// The page's address test: a scheme, "://" and no blanks.
bool isValidUrl(const std::string& text) {
  static const std::regex pattern(R"([a-zA-z]+://[^\s]*)");
  return std::regex_match(text, pattern);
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

Ref<NXGallery> NXGallery::self() {
  return std::static_pointer_cast<NXGallery>(shared_from_this());
}

long NXGallery::phAuthorizationStatus() {
  return accessLevels() ? PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevelReadWrite)
                        : PHPhotoLibrary::authorizationStatus();
}

std::string NXGallery::authorizationStatus() {
  switch (phAuthorizationStatus()) {
    case PHAuthorizationStatusRestricted:
    case PHAuthorizationStatusDenied:
      return g_mvr_string_denied;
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
  const Json file = command->getArgumentAtIndex(0);
  const std::string callbackId =
      NXPluginParamHelper::getStringValue(command->getArgumentAtIndex(1));
  parsePHAuthorizationStatusAOperation(phAuthorizationStatus(), file, callbackId, false);
}

void NXGallery::parsePHAuthorizationStatusAOperation(long status, const Json& file,
                                                     const std::string& callbackId, bool asked) {
  switch (status) {
    case PHAuthorizationStatusNotDetermined: {
      if (asked) break;
      WeakRef<NXGallery> weak = self();
      // The answer comes on a global queue; the save goes on where pages are answered.
      auto answered = [weak, file, callbackId](long answer) {
        dispatch_async(dispatch_get_main_queue(), [weak, file, callbackId, answer] {
          if (auto gallery = weak.lock())
            gallery->parsePHAuthorizationStatusAOperation(answer, file, callbackId, true);
        });
      };
      if (accessLevels()) {
        PHPhotoLibrary::requestAuthorizationForAccessLevel_handler(PHAccessLevelReadWrite,
                                                                   answered);
      } else {
        PHPhotoLibrary::requestAuthorization(answered);
      }
      return;
    }
    case PHAuthorizationStatusRestricted:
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
  const std::string text = file.is_string() ? file.get<std::string>() : "";
  if (text.empty()) return toErrorCallback_withCode(callbackId, kNoFile);
  if (isValidUrl(text) && schemeOf(text) != "file") {
    const std::string scheme = schemeOf(text);
    if (scheme != "http" && scheme != "https") return toErrorCallback_withCode(callbackId, kNoFile);
    return saveRemoteImage(ZVURLEncoding::zv_URLEncode(text), callbackId);
  }
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  const std::string path = KJPathUtil::h5Path2SysPath_basePath_context(
      text, frame == nullptr ? "" : frame->baseURL(), appContext());
  if (!readableFile(path)) return toErrorCallback_withCode(callbackId, kNoFile);
  saveLocalFile(path, callbackId);
}

void NXGallery::saveLocalFile(const std::string& path, const std::string& callbackId) {
  const auto kind = PHMediaProbe::kindOfName(std::filesystem::path(path).filename().string());
  const bool video = kind && kind->first == PHAssetMediaTypeVideo;
  const std::string url = PercentEncoding::fileURLWithPath(path);
  WeakRef<NXGallery> weak = self();
  PHPhotoLibrary::sharedPhotoLibrary()->performChanges_completionHandler(
      [path, url, video] {
        if (video) {
          PHAssetCreationRequest::creationRequestForAssetFromVideoAtFileURL(path);
          return;
        }
        if (auto request = PHAssetCreationRequest::creationRequestForAsset())
          request->addResourceWithType_fileURL_options(PHAssetResourceTypePhoto, url, {});
      },
      [weak, callbackId, url](bool success, Ref<NSError> error) {
        dispatch_async(dispatch_get_main_queue(), [weak, callbackId, url, success, error] {
          auto gallery = weak.lock();
          if (gallery == nullptr) return;
          if (!success) return gallery->toErrorCallback_withNSError(callbackId, error);
          gallery->toSucessCallback_withJSON(callbackId, Json{{"path", url}});
        });
      });
}

// ---- remote pictures

void NXGallery::saveRemoteImage(const std::string& url, const std::string& callbackId) {
  Ref<H5CoreImageLoader> loader = MVRCore::Instance()->imageLoader();
  if (loader == nullptr) return toErrorCallback_withCode(callbackId, kDownloadFailed);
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
  auto created = std::make_shared<std::string>();
  WeakRef<NXGallery> weak = self();
  PHPhotoLibrary::sharedPhotoLibrary()->performChanges_completionHandler(
      [image, created] {
        auto request = PHAssetCreationRequest::creationRequestForAsset();
        if (request == nullptr) return;
        request->addResourceWithType_data_options(PHAssetResourceTypePhoto, image, {});
        *created = request->placeholderForCreatedAsset()->localIdentifier();
      },
      [weak, callbackId, created, image](bool success, Ref<NSError> error) {
        const std::string assetURL = success ? assetURLOf(*created, image) : "";
        dispatch_async(dispatch_get_main_queue(), [weak, callbackId, assetURL, error] {
          if (auto gallery = weak.lock()) gallery->saveImageResult(callbackId, assetURL, error);
        });
      });
}

void NXGallery::imageloadError_userInfo(const std::string&, const Json& userInfo) {
  toErrorCallback_withCode(userInfo.value("cbid", ""), kDownloadFailed);
}

void NXGallery::saveImageResult(const std::string& callbackId, const std::string& assetURL,
                                const Ref<NSError>& error) {
  if (error != nullptr || assetURL.empty()) return toErrorCallback_withNSError(callbackId, error);
  toSucessCallback_withJSON(callbackId, Json{{"path", assetURL}});
}
