/*
 * Keeps an ordered list of weakly held objects and offers a key to them in turn until one answers
 * true. Expired entries are dropped when a delegate is added or removed, and skipped while a key
 * is offered.
 */
#include "host/MVRKeyEventDelegate.h"

#include <algorithm>

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(MVRKeyEventDelegate) {
  builder.method<&MVRKeyEventDelegate::addDelegate>("addDelegate:")
      .method<&MVRKeyEventDelegate::removeDelegate>("removeDelegate:");
}

void MVRKeyEventDelegate::addDelegate(const Ref<NSObject>& delegate) {
  if (delegate == nullptr) return;
  std::erase_if(delegates_, [](const WeakRef<NSObject>& entry) { return entry.expired(); });
  for (const auto& entry : delegates_) {
    // An object added again keeps its first place in the order.
    if (entry.lock() == delegate) return;
  }
  delegates_.push_back(delegate);
}

void MVRKeyEventDelegate::removeDelegate(const Ref<NSObject>& delegate) {
  std::erase_if(delegates_, [&delegate](const WeakRef<NSObject>& entry) {
    auto strong = entry.lock();
    return strong == nullptr || strong == delegate;
  });
}

bool MVRKeyEventDelegate::handleKeyEvent(long keyType) {
  SEL handle = sel_registerName("handleKeyEvent:withArgs:");
  // A delegate may add or remove delegates while it handles the key.
  for (const auto& entry : std::vector<WeakRef<NSObject>>(delegates_)) {
    // The loop runs on a copy, so a delegate removed by an earlier one is still offered this key
    // if it is alive, and one added meanwhile waits for the next key.
    auto delegate = entry.lock();
    if (delegate == nullptr || !delegate->respondsToSelector(handle)) continue;
    if (objc_msgSend<bool>(delegate, handle, keyType, Ref<NSObject>())) return true;
  }
  return false;
}
