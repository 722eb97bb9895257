/*
 * Registers the object with the photo library and passes reported changes on to `changeBlock`;
 * `registered_` lets the destructor undo only a registration that was made.
 */
#include "plugins/photo/picker/iOS14GalleryAdapter.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(iOS14GalleryAdapter) {
  builder.method<&iOS14GalleryAdapter::photoLibraryDidChange>("photoLibraryDidChange:");
}

iOS14GalleryAdapter::~iOS14GalleryAdapter() {
  // This object can no longer be named here: dropping the dead entries removes it.
  if (registered_) PHPhotoLibrary::sharedPhotoLibrary()->unregisterChangeObserver(nullptr);
}

void iOS14GalleryAdapter::adapatar() {
  // On earlier systems `status` keeps its initial 0.
  if (UIDeviceSettings::current().majorSystemVersion() < 14) return;
  PHPhotoLibrary::sharedPhotoLibrary()->registerChangeObserver(self());
  registered_ = true;
  status = PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevelReadWrite);
}

void iOS14GalleryAdapter::photoLibraryDidChange(const Ref<NSObject>& change) {
  // A change reported while no block is set is dropped.
  if (changeBlock) changeBlock(change);
}
