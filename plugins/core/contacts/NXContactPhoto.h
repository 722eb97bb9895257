#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/MVRAppContext.h"
#include "platform/contacts/ABRecord.h"

class NXPlugin;

// A contact's picture between the address book and pages. Out: the record's image data as a
// file in the application's private documents, named by a digest of the bytes, so converting
// the same contact again reuses its file instead of adding one per search. In: a data URL or
// a page path, read only through the files module's read rule and kept only when it decodes
// as an image.
class NXContactPhoto {
 public:
  using Json = nlohmann::ordered_json;
  static constexpr long kDefaultMaxBytes = 10 * 1024 * 1024;

  // [{"value": page path, "type": "url", "pref": "false"}], or null without image data or
  // when the file cannot be written.
  static Json answerPhotos(const ABRecord& record, const Ref<MVRAppContext>& context);
  // The image bytes a page's photo value names; nullopt (with the reason in `failure`) for
  // an undecodable data URL, one above the "contactsPhotoMaxBytes" setting, a path the files
  // module does not let the page read, a missing or oversized file, or bytes that are no
  // image. Empty data reads as empty.
  static std::optional<std::string> readPageValue(const std::string& value, const NXPlugin& plugin,
                                                  std::string& failure);
  // The byte cap of the application's "contactsPhotoMaxBytes" setting.
  static long maxBytes(const Ref<MVRAppContext>& context);
};
