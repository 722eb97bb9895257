#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/NXPlugin.h"
#include "host/image/H5CoreImageLoaderDelegate.h"
#include "platform/foundation/NSArray.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/MediaError.h"
#include "plugins/core/files/NXFilePick.h"
#include "plugins/core/files/NXFileRoots.h"
#include "plugins/core/files/NXFileTree.h"

class NXFileReader;
class UIDocumentPickerViewController;

// The page file system, shaped on the W3C File API: four roots, entries, and operations on
// them. Every path a page names (page path, "file://" URL or system path) goes through the
// host's one confined conversion first and then the read or write rule; a path outside the
// roots answers before anything on disk is looked at, so answers reveal nothing about it.
//
// Asynchronous actions answer their callback id exactly once, on the main thread, with
// {"status": 1, "message": value} or {"status": 2, "message": {"code", "message"}} (codes
// of NXFileError); a call without a callback id is not answered. `getMetadata:`, the digest,
// the media probe and the copies of picked documents work off the main thread.
//
// The information actions and the document pick take [callbackId, options] (getImageInfo:
// [callbackId, source, download path]) and answer with their own codes; see each.
class NXFile : public NXPlugin, public H5CoreImageLoaderDelegate {
  OBJC_CLASS(NXFile, NXPlugin);
  using Json = NXPlugin::Json;

  Ref<NSObject> initWithWebView_withAppContxt(const Ref<NSObject>& webView,
                                              const Ref<MVRAppContext>& appContext) override;
  // The application's resources were replaced without a restart: the roots are read again.
  void onAppUpgradesNoClose() override;
  std::string errorMsgWithCode(long code) const override;

  const std::string& privateWWW() const { return roots_.privateWWW(); }
  const std::string& privateDocuments() const { return roots_.privateDocuments(); }
  const std::string& publicDocuments() const { return roots_.publicDocuments(); }
  const std::string& publicDownloads() const { return roots_.publicDownloads(); }
  // The pending document pick.
  const std::string& chooseFileCBID() const { return chooseFileCBID_; }
  void setChooseFileCBID(std::string callbackId) { chooseFileCBID_ = std::move(callbackId); }
  const std::string& chooseFileSaveFileName() const { return chooseFileSaveFileName_; }
  void setChooseFileSaveFileName(std::string name) { chooseFileSaveFileName_ = std::move(name); }

  long getFSTypeWithRPath(const std::string& pagePath) const;
  long getFSTypeWithAPath(const std::string& path) const;
  std::string getFSTypeRoot(long type) const;
  std::string getFSTypeName(long type) const;
  // Both confine the path first; a path the conversion refuses is neither.
  bool allowRead(const std::string& path) const;
  bool allowWrite(const std::string& path) const;
  // The entry record of a system path; the flag is the caller's, the disk is not consulted.
  Json getDirectoryEntry_isDirectory(const std::string& path, bool isDirectory) const;
  static std::string getErrorMeassge(long code);

  // Roots, paths and entries. Arguments: [callbackId, [values...]].
  void requestFileSystem(Ref<NXMethod> method);                 // [type]
  void resolveLocalFileSystemURL(Ref<NXMethod> method);         // [url]
  std::string convertLocalFileSystemURL(Ref<NXMethod> method);  // page path -> system path
  std::string convertAbsoluteFileSystem(Ref<NXMethod> method);  // system path -> page path
  void getParent(Ref<NXMethod> method);                         // [path]
  void getFile(Ref<NXMethod> method);                           // [directory, path, options]
  void getDirectory(Ref<NXMethod> method);                      // [directory, path, options]
  void readEntries(Ref<NXMethod> method);                       // [directory]

  // Operations on entries.
  void copyTo(Ref<NXMethod> method);             // [source, destination directory, new name]
  void moveTo(Ref<NXMethod> method);             // [source, destination directory, new name]
  void remove(Ref<NXMethod> method);             // [path]
  void removeRecursively(Ref<NXMethod> method);  // [path]
  void getMetadata(Ref<NXMethod> method);        // [path, recursive]
  void getFileMetadata(Ref<NXMethod> method);    // [path]
  void readAsText(Ref<NXMethod> method);         // [path, encoding, start, end]
  void readAsDataURL(Ref<NXMethod> method);      // [path, start, end]
  void readAsBase64(Ref<NXMethod> method);       // [path, start, end]
  void write(Ref<NXMethod> method);              // [path, text, position]
  void writeAsBinary(Ref<NXMethod> method);      // [path, Base64 text, position]
  void truncate(Ref<NXMethod> method);           // [path, size, position]

  // Information. Each answers once, on the main thread; a source path must pass the read rule.
  // {"filePath", "digestAlgorithm" ("sha1" in any case, else MD5)} -> {"digest", "size"}, or
  // the file system's error ({"code": Foundation code, "message"}) when the file cannot be
  // read, or -1 when its bytes cannot be (a folder, a file gone meanwhile). Digests run on
  // the host's concurrent runner.
  void getFileInfo(Ref<NXMethod> method);
  // [callbackId, source, download path]: a local image, or an http(s) image downloaded into
  // the download path (which must pass the write rule, else -1 and nothing is fetched) ->
  // {"path", "width", "height", "orientation", "type"}; -1 "Failed to download image" or
  // "Failed to read picture information". Only the header is read: no pixel is decoded.
  void getImageInfo(Ref<NXMethod> method);
  // {"filePath"} -> the media record (NXFileInfoRecord::media); -4 for a missing or refused
  // file, -5 for one that is not media. Probing runs on the media queue.
  void getAudioInfo(Ref<NXMethod> method);
  void getVideoInfo(Ref<NXMethod> method);
  // {"multiple", "filename"}: the system document picker; the picked documents are copied into
  // the public downloads folder -> {"files": [system paths]}; error 2 without cloud storage,
  // 3 on cancel, 10 when a document cannot be read or written (the first failure answers).
  // Each pick answers its own callback id exactly once, whatever pick began since.
  void chooseFile(Ref<NXMethod> method);

  // The document picker's delegate; pickers other than the module's own are ignored.
  void documentPicker_didPickDocumentAtURL(Ref<UIDocumentPickerViewController> picker,
                                           Ref<NSObject> url);
  void documentPicker_didPickDocumentsAtURLs(Ref<UIDocumentPickerViewController> picker,
                                             Ref<NSArray> urls);
  void documentPickerWasCancelled(Ref<UIDocumentPickerViewController> picker);

  // The image loader's delegate (userInfo {"cbId"}).
  void imageLoaded_imagePath_type_userInfo(const ImageBytes& image, const std::string& imagePath,
                                           long type, const Json& userInfo) override;
  void imageloadError_userInfo(const std::string& reason, const Json& userInfo) override;

 private:
  // arguments[1][index]; null when either is missing or of another kind.
  static const Json& argument(const Ref<NXMethod>& method, std::size_t index);
  static std::string callbackIdOf(const Ref<NXMethod>& method);
  // The canonical system path of a page-given path, or empty when the conversion refuses it.
  std::string systemPath(const Json& value) const;
  std::string systemPathOfText(const std::string& text) const;
  std::string remoteURLOf(const std::string& path) const;

  void answerError(const std::string& callbackId, long code) const;
  void answerEntry(const std::string& callbackId, const std::string& path, bool isDirectory) const;

  void getCommon_isDir(const Ref<NXMethod>& method, bool isDirectory);
  void createEntry(const std::string& callbackId, const std::string& path, bool isDirectory);
  long resolvedURLPath(const std::string& url, std::string& path) const;
  bool childIsDirectory(const std::string& path, NXFileTree::Kind kind) const;
  void answerListing(const std::string& callbackId, const std::string& directory,
                     const std::vector<NXFileTree::Child>& children) const;
  void doCopyMove_isCopy(const Ref<NXMethod>& method, bool isCopy);
  long copyMoveRefusal(const std::string& source, const std::string& target, bool isCopy) const;
  static bool canCopyMoveSrc_ToDestination(const std::string& source,
                                           const std::string& destination);
  void doRemove_callback(const std::string& path, const std::string& callbackId, bool recursive);
  void readEncoded(const Ref<NXMethod>& method, bool asDataURL);
  void answerBase64(const std::string& callbackId, const NXFileReader& reader,
                    const std::string& prefix) const;
  void writeToFile_withData_pos_callback(const std::string& path, std::string_view data,
                                         std::int64_t position, const std::string& callbackId);
  void writeCommon(const Ref<NXMethod>& method, bool isBase64);

  void answerFileInfo(const std::string& callbackId, const std::string& path, bool sha1);
  void getMediaInfo(const Ref<NXMethod>& method);
  using MediaInfoComplete = std::function<void(const Json* record, const MediaError& error)>;
  // Completes on the media queue with the record, or the load's error.
  static void getMeidaFileInfoWithPath_complete(const std::string& path,
                                                MediaInfoComplete complete);
  void getLocalImageInfo(const std::string& callbackId, const std::string& source);
  void callGetImageInfoCallback_image_imagePath_imageType(const std::string& callbackId,
                                                          const Ref<UIImage>& image,
                                                          const std::string& imagePath,
                                                          long imageType) const;
  std::shared_ptr<NXFilePick> takePick(const Ref<UIDocumentPickerViewController>& picker);
  void _downloadDocumentFileWithURLs(const Ref<NSArray>& urls,
                                     const std::shared_ptr<NXFilePick>& pick);
  // Hands one picked document's bytes to its pick and answers when that completes it or
  // fails. Any thread.
  void copyDocument(std::size_t index, std::string bytes, const std::string& folder,
                    const std::shared_ptr<NXFilePick>& pick) const;
  void failPick(const std::shared_ptr<NXFilePick>& pick) const;

  NXFileRoots roots_;
  // Pickers on screen, each with its pick.
  std::vector<std::pair<WeakRef<UIDocumentPickerViewController>, std::shared_ptr<NXFilePick>>>
      picks_;
  std::string chooseFileCBID_;
  std::string chooseFileSaveFileName_;
};
