/*
 * Joins the JSON keys and the separately held picture into one result object, and registers
 * originalImage so the picture can also be fetched by selector.
 */
#include "platform/uikit/UIImagePickerMediaInfo.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(UIImagePickerMediaInfo) {
  builder.method<&UIImagePickerMediaInfo::originalImage>("originalImage");
}

Ref<UIImagePickerMediaInfo> UIImagePickerMediaInfo::infoWithJSON(Json json,
                                                                 Ref<UIImage> originalImage) {
  if (!json.is_object()) return nullptr;
  auto info = objc_new<UIImagePickerMediaInfo>();
  info->setJSON(std::move(json));
  info->originalImage_ = std::move(originalImage);
  return info;
}
