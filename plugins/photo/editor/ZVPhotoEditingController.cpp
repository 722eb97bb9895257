#include "plugins/photo/editor/ZVPhotoEditingController.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UINavigationController.h"

OBJC_IMPLEMENT(ZVPhotoEditingController) {}

void ZVPhotoEditingController::viewDidLoad() {
  LFPhotoEditingController::viewDidLoad();
  // The stand-in has no appearance calls: the bar is hidden once the screen is built.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true);
}
