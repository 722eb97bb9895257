#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/uikit/UIDocument.h"

// A picked document's bytes: opening it fetches them, downloading a cloud document first.
class NXDocument : public UIDocument {
  OBJC_CLASS(NXDocument, UIDocument);

  using Callback = std::function<void(const std::optional<std::string>& data)>;

  // Whether cloud documents can be reached: on system 11 and later always.
  static bool iCloudEnable();
  // Opens a document at `url` and hands its bytes to `callback` on the main thread, exactly
  // once; nothing when it cannot be opened. The document lives until then. Any thread.
  static void downloadWithDocumentURL_callback(const std::string& url, Callback callback);

  // Keeps bytes in `data`; anything else clears it and answers false.
  bool loadFromContents_ofType_error(const std::optional<std::string>& contents,
                                     const std::string& typeName, Ref<NSError>* error) override;

  const std::optional<std::string>& data() const { return data_; }

 private:
  std::optional<std::string> data_;
};
