/*
 * Builds the protocol object describing the picker delegate's optional methods once, and hands the
 * same pointer to every caller.
 */
#include "plugins/photo/picker/ZVTZImagePickerControllerDelegate.h"

Protocol* ZVTZImagePickerControllerDelegateProtocol() {
  // Each encoding gives the return type, self, the selector, then the arguments: v@:@@@B returns
  // void and takes three objects and a bool, one per colon in its selector.
  static Protocol* const protocol =
      ProtocolBuilder("ZVTZImagePickerControllerDelegate")
          .optional(
              "imagePickerController:didFinishPickingPhotos:sourceAssets:"
              "isSelectOriginalPhoto:",
              "v@:@@@B")
          .optional(
              "imagePickerController:didFinishPickingPhotos:sourceAssets:"
              "isSelectOriginalPhoto:infos:",
              "v@:@@@B@")
          .optional(
              "imagePickerController:didFinishPickingVideo:sourceAssets:"
              "isSelectOriginalPhoto:",
              "v@:@@@B")
          .optional("tz_imagePickerControllerDidCancel:", "v@:@")
          .optional("tz_imagePickerControllerPickOverMaxCount:", "v@:@")
          .optional("isAlbumCanSelect:result:", "B@:@@")
          .optional("isAssetCanSelect:", "B@:@")
          .build();
  return protocol;
}

namespace {
// Initialising this constant runs the builder during static initialisation, even if nothing else
// calls the function.
[[maybe_unused]] Protocol* const kRegisteredAtLoad = ZVTZImagePickerControllerDelegateProtocol();
}  // namespace
