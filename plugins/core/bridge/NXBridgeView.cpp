/*
 * Keeps a view's title, frame and tag behind one lock and reports changes to listeners. Setting
 * one of them stores the value under the lock, releases it and then messages the delegate; a new
 * title also goes to an observer block. The delegate's messages belong to a protocol registered at
 * load.
 */
#include "plugins/core/bridge/NXBridgeView.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(NXBridgeView) {
  builder.scriptVisible()
      .scriptClassMethod<&NXBridgeView::viewWithTitle>("viewWithTitle:")
      .scriptMethod<&NXBridgeView::title>("title")
      .scriptMethod<&NXBridgeView::setTitle>("setTitle:")
      .scriptMethod<&NXBridgeView::frame>("frame")
      .scriptMethod<&NXBridgeView::setFrame>("setFrame:")
      .scriptMethod<&NXBridgeView::tag>("tag")
      .scriptMethod<&NXBridgeView::setTag>("setTag:")
      .scriptMethod<&NXBridgeView::delegate>("delegate")
      .scriptMethod<&NXBridgeView::setDelegate>("setDelegate:")
      .scriptMethod<&NXBridgeView::setTitleObserver>("setTitleObserver:")
      .scriptMethod<&NXBridgeView::subviews>("subviews");
}

namespace {
// In these encodings "v" is the return type and "@:" the receiver and selector; the view and the
// new value follow, with "q" for the tag.
[[maybe_unused]] const Protocol* const NXBridgeViewDelegateRegisteredAtLoad =
    ProtocolBuilder("NXBridgeViewDelegate")
        .required("bridgeView:didChangeTitle:", "v@:@@")
        .optional("bridgeView:didChangeFrame:", std::string("v@:@") + ObjcType<CGRect>::encoding())
        .optional("bridgeView:didChangeTag:", "v@:@q")
        .build();
}  // namespace

Ref<NXBridgeView> NXBridgeView::viewWithTitle(const std::string& title) {
  auto view = objc_new<NXBridgeView>();
  view->title_ = title;
  return view;
}

Ref<NXBridgeView> NXBridgeView::strongSelf() {
  // Works only once a Ref owns the view, so not from a constructor.
  return std::static_pointer_cast<NXBridgeView>(shared_from_this());
}

std::string NXBridgeView::title() const {
  std::lock_guard guard(lock_);
  return title_;
}

// Listeners hear of a change after it is made, outside the lock: they may read the view.
void NXBridgeView::setTitle(const std::string& title) {
  Ref<NSBlock> observer;
  bool changed = false;
  {
    std::lock_guard guard(lock_);
    changed = title_ != title;
    title_ = title;
    // The copy keeps the block alive for the call below, even if another thread replaces the
    // observer meanwhile.
    observer = titleObserver_;
  }
  Ref<NXBridgeView> self = strongSelf();
  // The delegate hears of each call, even one that sets the same title; only the observer is told,
  // through `changed`, whether it differs. The length it gets counts bytes, not characters.
  objc_msgSend<void>(delegate(), sel_registerName("bridgeView:didChangeTitle:"), self, title);
  objc_callBlock<void>(observer, Ref<NSObject>(self), changed,
                       static_cast<unsigned long>(title.size()));
}

CGRect NXBridgeView::frame() const {
  std::lock_guard guard(lock_);
  return frame_;
}

void NXBridgeView::setFrame(CGRect frame) {
  {
    std::lock_guard guard(lock_);
    frame_ = frame;
  }
  // Sends the caller's value instead of reading frame_ again, which another thread may have
  // replaced by now.
  objc_msgSend<void>(delegate(), sel_registerName("bridgeView:didChangeFrame:"), strongSelf(),
                     frame);
}

long NXBridgeView::tag() const {
  std::lock_guard guard(lock_);
  return tag_;
}

void NXBridgeView::setTag(long tag) {
  {
    std::lock_guard guard(lock_);
    tag_ = tag;
  }
  objc_msgSend<void>(delegate(), sel_registerName("bridgeView:didChangeTag:"), strongSelf(), tag);
}

void NXBridgeView::setTitleObserver(const Ref<NSBlock>& observer) {
  std::lock_guard guard(lock_);
  titleObserver_ = observer;
}
