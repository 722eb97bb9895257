#pragma once

#include "platform/objc/Protocol.h"

// How the picker reports to its owner; every method is optional and asked for with a
// responds-to test first:
//   imagePickerController:didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:  v@:@@@B
//   imagePickerController:didFinishPickingPhotos:sourceAssets:isSelectOriginalPhoto:infos:
//                                                                                     v@:@@@B@
//   imagePickerController:didFinishPickingVideo:sourceAssets:isSelectOriginalPhoto:   v@:@@@B
//   tz_imagePickerControllerDidCancel:                                               v@:@
//   tz_imagePickerControllerPickOverMaxCount:                                        v@:@
//   isAlbumCanSelect:result: (album title, fetch result; NO hides the album)         B@:@@
//   isAssetCanSelect: (asset; NO hides it)                                           B@:@
Protocol* ZVTZImagePickerControllerDelegateProtocol();
