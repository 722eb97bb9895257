/*
 * Opens a document by reading its file on a background queue and passing the bytes to the subclass
 * on the main queue. initWithFileURL turns the URL into the path that later steps rely on, so it
 * comes before opening. A cloud placeholder adds a delay and reads the file beside it instead.
 */
#include "platform/uikit/UIDocument.h"

#include <filesystem>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(UIDocument) {
  builder.method<&UIDocument::fileURL>("fileURL");
}

namespace {
constexpr std::string_view kFileScheme = "file://";
}  // namespace

Ref<UIDocument> UIDocument::initWithFileURL(const std::string& url) {
  fileURL_ = url;
  path_.clear();
  if (url.starts_with(kFileScheme) && url.size() > kFileScheme.size() &&
      url[kFileScheme.size()] == '/') {
    path_ = PercentEncoding::decode(std::string_view(url).substr(kFileScheme.size())).value_or("");
  }
  return std::static_pointer_cast<UIDocument>(shared_from_this());
}

bool UIDocument::isCloudPlaceholder() const {
  return path_.size() > std::string_view(kCloudSuffix).size() && path_.ends_with(kCloudSuffix);
}

std::string UIDocument::sourcePath() const {
  if (!isCloudPlaceholder()) return path_;
  // "/d/a.txt.icloud" gives "/d/a.txt".
  return path_.substr(0, path_.size() - std::string_view(kCloudSuffix).size());
}

void UIDocument::openWithCompletionHandler(Completion completion) {
  // The queued blocks hold this reference, so the document lives until its completion has run even
  // if the caller lets go of it.
  auto self = std::static_pointer_cast<UIDocument>(shared_from_this());
  if (!isCloudPlaceholder()) {
    return dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                          [self, completion] { self->readAndLoad(completion); });
  }
  // The download takes time on the clock; the read follows it.
  dispatch_after(kCloudDownloadSeconds, dispatch_get_main_queue(), [self, completion] {
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [self, completion] { self->readAndLoad(completion); });
  });
}

void UIDocument::readAndLoad(Completion completion) {
  const std::string source = sourcePath();
  std::error_code ignored;
  // For a placeholder this tests the file beside it, not the placeholder itself. An empty path
  // counts as missing.
  const bool exists = !path_.empty() && std::filesystem::exists(source, ignored);
  std::optional<std::string> contents;
  if (exists && std::filesystem::is_regular_file(source, ignored)) {
    contents = AtomicFile::read(source);
  }
  auto self = std::static_pointer_cast<UIDocument>(shared_from_this());
  dispatch_async(
      dispatch_get_main_queue(), [self, exists, contents = std::move(contents), completion] {
        Ref<NSError> error;
        // A missing file fails without calling the subclass. A folder exists, so the subclass is
        // called with no contents and decides for itself.
        const bool loaded =
            exists && self->loadFromContents_ofType_error(contents, "public.data", &error);
        if (completion) completion(loaded);
      });
}

void UIDocument::closeWithCompletionHandler(Completion completion) {
  // Queued even when called on the main thread, so the completion does not run inside this call.
  dispatch_async(dispatch_get_main_queue(), [completion] {
    if (completion) completion(true);
  });
}

bool UIDocument::loadFromContents_ofType_error(const std::optional<std::string>&,
                                               const std::string&, Ref<NSError>*) {
  // Refusing here makes every open of a plain UIDocument report false.
  return false;
}
