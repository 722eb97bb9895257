#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/objc/NSObject.h"

// A document at a file URL, as the device's document class: opening reads its contents and
// hands them to `loadFromContents_ofType_error`, which a subclass overrides to keep them.
//
// Cloud storage, simulated: a file named "NAME.icloud" is a document not downloaded yet. Opening
// it downloads it: after kCloudDownloadSeconds on the run loop's clock the contents are those
// of "NAME" beside it, and the open fails when "NAME" does not exist.
class UIDocument : public NSObject {
  OBJC_CLASS(UIDocument, NSObject);

  using Completion = std::function<void(bool success)>;
  static constexpr double kCloudDownloadSeconds = 1.0;
  static constexpr const char* kCloudSuffix = ".icloud";

  // A "file://" URL; anything else makes a document that never opens.
  Ref<UIDocument> initWithFileURL(const std::string& url);
  const std::string& fileURL() const { return fileURL_; }
  // The file's system path, empty for a URL that is not a file URL.
  const std::string& path() const { return path_; }

  // Reads off the main thread; the contents are loaded and `completion` runs on the main
  // thread, exactly once. Any thread.
  void openWithCompletionHandler(Completion completion);
  // Nothing to save in a read-only document: `completion` (may be empty) runs on the main
  // thread with true.
  void closeWithCompletionHandler(Completion completion);

  // `contents`: the file's bytes, or nothing when the URL names something else (a folder).
  // Answers whether the document could take them; the base takes nothing.
  virtual bool loadFromContents_ofType_error(const std::optional<std::string>& contents,
                                             const std::string& typeName, Ref<NSError>* error);

 private:
  // Where the bytes come from: the file itself, or the downloaded original of a placeholder.
  std::string sourcePath() const;
  bool isCloudPlaceholder() const;
  void readAndLoad(Completion completion);

  std::string fileURL_;
  std::string path_;
};
