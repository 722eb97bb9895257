#pragma once

#include <cstdint>
#include <string>

#include "host/NXPlugin.h"
#include "host/image/H5CoreImageLoaderDelegate.h"

// The page API of the photo library. Registered under its class name; the navigator reads
// its permission word through the class method `authorizationStatus`.
class NXGallery : public NXPlugin, public H5CoreImageLoaderDelegate {
  OBJC_CLASS(NXGallery, NXPlugin);
  using Json = NXPlugin::Json;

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
};
