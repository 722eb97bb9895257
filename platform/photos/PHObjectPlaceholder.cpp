/*
 * Builds a placeholder object around an identifier the caller already has, moving the string in
 * without checking it.
 */
#include "platform/photos/PHObjectPlaceholder.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PHObjectPlaceholder) {}

Ref<PHObjectPlaceholder> PHObjectPlaceholder::withIdentifier(std::string localIdentifier) {
  auto placeholder = objc_new<PHObjectPlaceholder>();
  placeholder->localIdentifier_ = std::move(localIdentifier);
  return placeholder;
}
