/*
 * Keeps a list of frames of which one is visible, and moves between them by index. make() prepares
 * the frames and gives each its swipe recognisers; swipes and the exposed selector both go through
 * setSelectIndex(), which swaps the views, loads the new page and then posts the change. make()
 * itself loads nothing, so the first page needs a call to loadSelectedPage().
 */
#include "host/MVRWebviewGroup.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UISwipeGestureRecognizer.h"

OBJC_IMPLEMENT(MVRWebviewGroup) {
  builder.method<&MVRWebviewGroup::selectIndex>("selectIndex")
      .method<&MVRWebviewGroup::setSelectIndex>("setSelectIndex:");
}

Ref<MVRWebviewGroup> MVRWebviewGroup::make(std::string groupID,
                                           const nlohmann::ordered_json& styles,
                                           std::vector<Ref<MVRCoreAppFrame>> frames) {
  auto group = objc_new<MVRWebviewGroup>();
  group->groupID_ = std::move(groupID);
  group->frames_ = std::move(frames);
  for (std::size_t i = 0; i < group->frames_.size(); ++i) {
    const auto& frame = group->frames_[i];
    if (styles.is_object()) frame->applyStyles(styles);
    // Index 0 is the one left visible, matching the initial value of selectIndex_.
    frame->setHidden(i != 0);
    group->addSwipes(frame);
  }
  return group;
}

void MVRWebviewGroup::addSwipes(const Ref<MVRCoreAppFrame>& frame) {
  // The group owns the frames, and they own the recognisers, so a strong capture here would close
  // a cycle.
  WeakRef<MVRWebviewGroup> weak = std::static_pointer_cast<MVRWebviewGroup>(shared_from_this());
  for (auto direction :
       {UISwipeGestureRecognizerDirectionLeft, UISwipeGestureRecognizerDirectionRight}) {
    auto swipe = objc_new<UISwipeGestureRecognizer>();
    swipe->setDirection(direction);
    const long step = direction == UISwipeGestureRecognizerDirectionLeft ? 1 : -1;
    swipe->addHandler([weak, step](const Ref<UIGestureRecognizer>& recognizer) {
      auto group = weak.lock();
      if (group == nullptr || recognizer->state() != UIGestureRecognizerStateRecognized) return;
      // The index is read at swipe time. At either end the step gives -1 or the page count, which
      // setSelectIndex ignores, so the pages do not wrap round.
      group->setSelectIndex(group->selectIndex_ + step);
    });
    frame->addGestureRecognizer(swipe);
  }
}

void MVRWebviewGroup::setSelectIndex(long index) {
  // An index that passes this test also proves that the list is not empty, which makes the lookup
  // of the old page below valid.
  if (index < 0 || index >= static_cast<long>(frames_.size()) || index == selectIndex_) return;
  // The new page takes the old one's place on screen.
  auto container = frames_[selectIndex_]->superview();
  selectIndex_ = index;
  for (std::size_t i = 0; i < frames_.size(); ++i)
    frames_[i]->setHidden(static_cast<long>(i) != index);
  // While the old page is in no view, only the hidden flags and the index change.
  if (container != nullptr) {
    container->addSubview(frames_[index]);
    frames_[index]->layoutInContainer(container->bounds().size);
  }
  loadSelectedPage();
  // Posted last, so observers that read the group find the new index and the page already asked to
  // load.
  NSNotificationCenter::defaultCenter().postNotificationName(
      H5CoreWebviewGroupSelectchanged, self(), {{"id", groupID_}, {"page", index}});
}

void MVRWebviewGroup::loadSelectedPage() const {
  if (selectIndex_ >= 0 && selectIndex_ < static_cast<long>(frames_.size()))
    frames_[selectIndex_]->loadPendingURL();
}
