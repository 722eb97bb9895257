/*
 * Fetches a document's bytes by opening it, keeps them in data_ when its contents are loaded, and
 * hands them to a callback.
 */
#include "plugins/core/files/NXDocument.h"

#include <cstdlib>

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIDevice.h"

OBJC_IMPLEMENT(NXDocument) {
  builder.classMethod<&NXDocument::iCloudEnable>("iCloudEnable");
}

bool NXDocument::iCloudEnable() {
  // Earlier systems need a ubiquity container the stand-in device never has.
  const std::string version = UIDevice::currentDevice()->systemVersion();
  // atol stops at the first dot, so "13.4" gives 13; a text without a leading number gives 0 and
  // answers false.
  return std::atol(version.c_str()) >= 11;
}

void NXDocument::downloadWithDocumentURL_callback(const std::string& url, Callback callback) {
  auto document =
      std::static_pointer_cast<NXDocument>(objc_new<NXDocument>()->initWithFileURL(url));
  // The handler holds document, which keeps it alive until the open has finished.
  document->openWithCompletionHandler([document, callback = std::move(callback)](bool opened) {
    if (!opened) {
      if (callback) callback(std::nullopt);
      return;
    }
    document->closeWithCompletionHandler(nullptr);
    if (callback) callback(document->data());
  });
}

bool NXDocument::loadFromContents_ofType_error(const std::optional<std::string>& contents,
                                               const std::string&, Ref<NSError>*) {
  data_ = contents;
  return data_.has_value();
}
