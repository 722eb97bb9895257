/*
 * Adds two rotation answers to UINavigationController: it may rotate unless the engine's screen
 * lock is on, and its orientations are those of a ViewController on top of the stack, or portrait
 * for another top controller or none.
 */
#include "app/UINavigationControllerOrient.h"

#include "app/ViewController.h"
#include "host/MVRCore.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UINavigationController.h"

namespace {
// A mask with bit 1 set, 1 << 1, for portrait orientation 1.
constexpr unsigned long kPortraitOnly = 2;

bool shouldAutorotate(const UINavigationController*) {
  return !MVRCore::Instance()->lockScreen();
}

unsigned long supportedInterfaceOrientations(const UINavigationController* self) {
  auto top = std::dynamic_pointer_cast<ViewController>(self->topViewController());
  return top != nullptr ? top->supportedInterfaceOrientations() : kPortraitOnly;
}

// Initialising this constant runs install() at load time.
[[maybe_unused]] const bool kInstalled = (UINavigationControllerOrient::install(), true);
}  // namespace

void UINavigationControllerOrient::install() {
  Class cls = UINavigationController::class_();
  objc_addCategoryMethod<&shouldAutorotate>(cls, "shouldAutorotate");
  objc_addCategoryMethod<&supportedInterfaceOrientations>(cls, "supportedInterfaceOrientations");
}
