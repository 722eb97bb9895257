/*
 * Wraps an asset that has a file, refusing null or pathless ones so that the accessors can use
 * source_ unchecked.
 */
#include "platform/media/AVComposition.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(AVComposition) {}

Ref<AVComposition> AVComposition::compositionWithAsset(const Ref<MediaAsset>& source) {
  if (source == nullptr || source->path().empty()) return nullptr;
  auto composition = objc_new<AVComposition>();
  composition->source_ = source;
  return composition;
}
