/*
 * Wraps a JSON object for passing between methods, refusing other JSON types at creation, and
 * offers scripts its entry count.
 */
#include "platform/foundation/NSDictionary.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSDictionary) {
  builder.scriptVisible().scriptMethod<&NSDictionary::count>("count");
}

Ref<NSDictionary> NSDictionary::dictionaryWithJSON(Json value) {
  if (!value.is_object()) return nullptr;
  auto dictionary = objc_new<NSDictionary>();
  dictionary->json_ = std::move(value);
  return dictionary;
}

std::string NSDictionary::description() const {
  // The default error handler would throw on invalid UTF-8.
  return json_.dump(-1, ' ', false, Json::error_handler_t::replace);
}
