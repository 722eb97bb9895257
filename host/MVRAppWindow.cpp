/*
 * Keeps the list of open web view frames and takes them through opening, showing, hiding and
 * closing in one container view. Opening only lists a frame and connects its listeners; showing
 * puts it in the container, whose subview order is the order on screen. Animated changes finish in
 * a callback that holds the frame weakly, since it may be closed or gone by then. The animated and
 * the direct close both end in finishClose, so a frame stays in the list, and can be found by id,
 * while its leaving animation runs.
 */
#include "host/MVRAppWindow.h"

#include <algorithm>

#include "host/KJPathUtil.h"
#include "host/MVRCoreAnimation.h"
#include "host/MVRWindowMotion.h"
#include "host/NXPlugin.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIScreen.h"

const char* const MVRCoreAppFrameDidCloseNotificationKey = "MVRCoreAppFrameDidCloseNotificationKey";

OBJC_IMPLEMENT(MVRAppWindow) {
  builder.method<&MVRAppWindow::getFrameByID>("getFrameByID:")
      .method<&MVRAppWindow::getFrameByIDWithOutClosing>("getFrameByIDWithOutClosing:")
      .method<&MVRAppWindow::getFrameByName>("getFrameByName:")
      .method<&MVRAppWindow::getTopWebview>("getTopWebview")
      .method<&MVRAppWindow::showFrame>("showFrame:")
      .method<&MVRAppWindow::setFrame_visiable>("setFrame:visiable:")
      .method<&MVRAppWindow::removeFrameFromParent>("removeFrameFromParent:")
      .method<&MVRAppWindow::delayShowFrame>("delayShowFrame:");
}

Ref<MVRAppWindow> MVRAppWindow::make(const Ref<MVRAppContext>& context) {
  auto window = objc_new<MVRAppWindow>();
  window->context_ = context;
  return window;
}

Ref<MVRCoreAppFrame> MVRAppWindow::openFrame(const std::string& frameID, const std::string& name,
                                             const std::string& baseURL) {
  // The existing frame keeps its own name and base URL; the ones passed in are ignored.
  if (auto existing = getFrameByID(frameID)) return existing;
  auto frame = MVRCoreAppFrame::make(frameID, name, baseURL, context_.lock());
  frames_.push_back(frame);
  listenTo(frame);
  return frame;
}

namespace {
// The creating page's folder as an address: a page path ("_www/") becomes a file URL.
std::string baseAddress(const std::string& base, const Ref<MVRCoreAppFrame>& opener,
                        const Ref<MVRAppContext>& context) {
  // An empty base and one that already has a scheme pass through unchanged.
  if (base.empty() || base.find("://") != std::string::npos) return base;
  const std::string path = KJPathUtil::h5Path2SysPath_basePath_context(
      base, opener != nullptr ? opener->baseURL() : "", context);
  if (path.empty()) return "";
  return "file://" + path + (path.ends_with("/") ? "" : "/");
}
}  // namespace

Ref<MVRCoreAppFrame> MVRAppWindow::createWebview_withOptions(
    const std::string& url, const Ref<H5CoreWebviewCreateOptins>& options) {
  if (options == nullptr || options->UUID().empty()) return nullptr;
  // openFrame would find the frame too, but the lines after it would then restyle and reload a
  // window that is already open.
  if (auto existing = getFrameByID(options->UUID())) return existing;
  // Null when the id is unknown; a relative base is then resolved against an empty one.
  auto opener = getFrameByID(options->openedWebviewId());
  auto frame = openFrame(options->UUID(), options->name(),
                         baseAddress(options->baseUrl(), opener, context_.lock()));
  // Lets handleBackKey close this window, as it passes over frames of kind 0.
  frame->setKind(1);
  frame->setOpener(options->openedWebviewId());
  frame->applyStyles(options->styles());
  frame->layoutInContainer(containerView()->bounds().size);
  if (!url.empty() && options->immediatelyLoad()) frame->loadURL(url);
  // A deferred address is kept on the frame even when empty, whereas an immediate load skips an
  // empty one.
  if (!options->immediatelyLoad()) frame->setPendingURL(url);
  return frame;
}

// Frames hold their own copy of the listener, so a new one has to be handed to those already open
// as well.
void MVRAppWindow::setListener(Listener listener) {
  listener_ = std::move(listener);
  for (const auto& frame : frames_) listenTo(frame);
}

void MVRAppWindow::setStreamListener(StreamListener listener) {
  streamListener_ = std::move(listener);
  for (const auto& frame : frames_) listenTo(frame);
}

void MVRAppWindow::setKeepsTranscripts(bool keeps) {
  keepsTranscripts_ = keeps;
  for (const auto& frame : frames_) frame->setKeepsTranscript(keeps);
}

void MVRAppWindow::listenTo(const Ref<MVRCoreAppFrame>& frame) {
  frame->setKeepsTranscript(keepsTranscripts_);
  // The frame stores the closures below, so capturing it strongly would make it own itself.
  WeakRef<MVRCoreAppFrame> weak = frame;
  if (listener_) {
    frame->setListener([listener = listener_, weak](const nlohmann::ordered_json& entry) {
      if (auto strong = weak.lock()) listener(strong, entry);
    });
  }
  if (streamListener_) {
    frame->setStreamListener([listener = streamListener_, weak](const std::string& callbackId,
                                                                std::string_view shared,
                                                                std::string_view tail) {
      if (auto strong = weak.lock()) listener(strong, callbackId, shared, tail);
    });
  }
}

Ref<MVRCoreAppFrame> MVRAppWindow::getFrameByID(const std::string& frameID) const {
  for (const auto& frame : frames_) {
    if (frame->frameID() == frameID) return frame;
  }
  return nullptr;
}

Ref<MVRCoreAppFrame> MVRAppWindow::getFrameByIDWithOutClosing(const std::string& frameID) const {
  auto frame = getFrameByID(frameID);
  return frame != nullptr && !frame->isClosing() ? frame : nullptr;
}

// Names are not checked for duplicates when a frame opens, so the earliest opened match wins, even
// if it is closing.
Ref<MVRCoreAppFrame> MVRAppWindow::getFrameByName(const std::string& name) const {
  for (const auto& frame : frames_) {
    if (frame->name() == name) return frame;
  }
  return nullptr;
}

std::vector<Ref<MVRCoreAppFrame>> MVRAppWindow::getDisplayFrames() const {
  std::vector<Ref<MVRCoreAppFrame>> shown;
  // Reads the container rather than frames_, because only the subviews give the stacking order;
  // frames_ is in opening order.
  for (const auto& view : containerView()->subviews()) {
    // Other views share the container, such as the title bar and its menu, and the cast leaves
    // them out.
    auto frame = std::dynamic_pointer_cast<MVRCoreAppFrame>(view);
    if (frame != nullptr && !frame->isHidden() && !frame->isClosed()) shown.push_back(frame);
  }
  return shown;
}

// Walks from the front and passes over windows on their way out: with A, B and C shown and C
// closing, the answer is B.
Ref<MVRCoreAppFrame> MVRAppWindow::getTopWebview() const {
  auto shown = getDisplayFrames();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (!(*it)->isClosing()) return *it;
  }
  return nullptr;
}

nlohmann::ordered_json MVRAppWindow::getOpendFrameAllInfo(const std::string& frameID) const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& frame : frames_) {
    if (frame->opener() != frameID || frame->isClosing()) continue;
    // A window without a view name gets a null id, and user data that is not an object is replaced
    // by an empty one, so readers can rely on extras being an object.
    list.push_back({{"uuid", frame->frameID()},
                    {"id", frame->viewName().empty() ? nlohmann::ordered_json()
                                                     : nlohmann::ordered_json(frame->viewName())},
                    {"extras", frame->userData().is_object() ? frame->userData()
                                                             : nlohmann::ordered_json::object()}});
  }
  return list;
}

void MVRAppWindow::forEachPlugin(const std::function<void(const Ref<NXPlugin>&)>& visit) const {
  // The copy keeps the loop valid and the frames alive when a visit opens or closes one. A frame
  // closed on the way is passed over because closing it releases its plugins.
  for (const auto& frame : std::vector<Ref<MVRCoreAppFrame>>(frames_)) {
    for (const auto& plugin : frame->plugins()) visit(plugin);
  }
}

Ref<UIView> MVRAppWindow::containerView() const {
  // The host's container is held weakly; once it is gone, the window falls back to a container of
  // its own, made on demand.
  if (auto container = container_.lock()) return container;
  if (ownContainer_ == nullptr) {
    ownContainer_ = objc_new<UIView>();
    ownContainer_->setFrame(UIScreen::mainScreen()->bounds());
  }
  return ownContainer_;
}

void MVRAppWindow::setContainerView(const Ref<UIView>& view) {
  if (view == nullptr) return;
  // Must be read before container_ changes, since the loop picks out the frames that sit in the
  // old container. Frames not shown yet, or nested in another window, stay where they are.
  auto previous = containerView();
  container_ = view;
  for (const auto& frame : frames_) {
    if (frame->superview() != previous) continue;
    view->addSubview(frame);
    frame->layoutInContainer(view->bounds().size);
  }
}

void MVRAppWindow::post(const char* name, const Ref<MVRCoreAppFrame>& frame) {
  NSNotificationCenter::defaultCenter().postNotificationName(name, frame);
}

void MVRAppWindow::place(const Ref<MVRCoreAppFrame>& frame, const Ref<MVRCoreAppFrame>& behind) {
  auto container = containerView();
  // A window that is missing, the same as the frame or outside the container cannot serve as an
  // anchor, so the frame goes to the front.
  if (behind != nullptr && behind != frame && behind->superview() == container) {
    // Taken out first so that the index counts without the frame. With F, X, B and F going behind
    // B, removal leaves X, B, B is at 1 and the result is X, F, B; the earlier index 2 would put F
    // in front of B.
    frame->removeFromSuperview();
    const auto& views = container->subviews();
    auto at = std::find(views.begin(), views.end(), behind);
    container->insertSubview_atIndex(frame, at - views.begin());
  } else {
    container->addSubview(frame);
  }
  frame->setHidden(false);
  frame->layoutInContainer(container->bounds().size);
}

void MVRAppWindow::showFrame(const Ref<MVRCoreAppFrame>& frame) {
  if (frame == nullptr || frame->isClosed()) return;
  place(frame, nullptr);
  post(MVRCoreAppFrameShowNotificationKey, frame);
}

void MVRAppWindow::
    showFrame_withAnitype_withDuration_withAssignFrame_withBehindFrame_withDelegate_withContext(
        const Ref<MVRCoreAppFrame>& frame, const std::string& type, double seconds,
        const Ref<MVRCoreAppFrame>& assign, const Ref<MVRCoreAppFrame>& behind,
        const Ref<NSObject>& delegate, const nlohmann::ordered_json& context) {
  if (frame == nullptr || frame->isClosed()) return;
  // The frame is placed, unhidden and laid out before the transition starts, so that the entering
  // animation has a visible view to move.
  place(frame, behind);
  WeakRef<MVRCoreAppFrame> weak = frame;
  WeakRef<NSObject> listener = delegate;
  MVRCoreAnimation::run(
      frame, type, seconds, true, assign, [weak, listener, context](bool finished) {
        auto shown = weak.lock();
        // The window may have closed during the transition; then neither the show is posted nor
        // the delegate told.
        if (shown == nullptr || shown->isClosed()) return;
        post(MVRCoreAppFrameShowNotificationKey, shown);
        MVRCoreAnimation::Instance()->animationDidEnd(listener, shown, finished, context);
      });
}

void MVRAppWindow::hideFrame_withAnitype_withDuration(const Ref<MVRCoreAppFrame>& frame,
                                                      const std::string& type, double seconds) {
  if (frame == nullptr || frame->isClosed()) return;
  // Read before the leaving animation can change it, and given back once the frame is hidden, so
  // the next show starts from the window's own opacity without a flash now.
  const double alpha = frame->alpha();
  WeakRef<MVRCoreAppFrame> weak = frame;
  MVRCoreAnimation::run(frame, type, seconds, false, nullptr, [weak, alpha](bool) {
    auto hidden = weak.lock();
    if (hidden == nullptr || hidden->isClosed()) return;
    hidden->setHidden(true);
    MVRCoreAnimation::restore(hidden, alpha);
    post(MVRCoreAppFrameHideNotificationKey, hidden);
  });
}

void MVRAppWindow::closeFrame_withAnitype_withDuration(const Ref<MVRCoreAppFrame>& frame,
                                                       const std::string& type, double seconds) {
  // A window already closing is left alone, so a second request does not start another transition.
  if (frame == nullptr || frame->isClosed() || frame->isClosing()) return;
  // Set before the transition so that getTopWebview and the lookup without closing windows pass
  // over it from now on.
  frame->setClosing(true);
  WeakRef<MVRCoreAppFrame> weak = frame;
  WeakRef<MVRAppWindow> window = std::static_pointer_cast<MVRAppWindow>(shared_from_this());
  MVRCoreAnimation::run(frame, type, seconds, false, nullptr, [weak, window](bool) {
    auto closing = weak.lock();
    auto owner = window.lock();
    if (closing != nullptr && owner != nullptr) owner->finishClose(closing);
  });
}

void MVRAppWindow::setFrame_visiable(const Ref<MVRCoreAppFrame>& frame, bool visible) {
  // Posts only real changes: hiding a hidden window compares true with true and returns. The
  // window is not added to the container here.
  if (frame == nullptr || frame->isClosed() || frame->isHidden() == !visible) return;
  frame->setHidden(!visible);
  post(visible ? MVRCoreAppFrameShowNotificationKey : MVRCoreAppFrameHideNotificationKey, frame);
}

// Takes the window off the screen only: it stays in frames_, is not closed and nothing is posted.
void MVRAppWindow::removeFrameFromParent(const Ref<MVRCoreAppFrame>& frame) {
  if (frame != nullptr) frame->removeFromSuperview();
}

bool MVRAppWindow::delayShowFrame(const Ref<MVRCoreAppFrame>&) const {
  return delaysShows_;
}

void MVRAppWindow::animationWithWebview_withFollowWebview_withDelegate_withContext(
    const nlohmann::ordered_json& webview, const nlohmann::ordered_json& follow,
    const Ref<NSObject>& delegate, const nlohmann::ordered_json& context) {
  MVRWindowMotion::animate(*this, webview, follow, delegate, context);
}

void MVRAppWindow::dragWebview_withOptions_withBindWebview_withJSTriggerWebview_callbackId(
    const nlohmann::ordered_json& webview, const nlohmann::ordered_json& options,
    const nlohmann::ordered_json& bind, const nlohmann::ordered_json& trigger,
    const nlohmann::ordered_json& callbackId) {
  MVRWindowMotion::drag(*this, webview, options, bind, trigger, callbackId);
}

Ref<MVRWebviewGroup> MVRAppWindow::createWebviewGroup_withID_withSubWebviews(
    const nlohmann::ordered_json& styles, const std::string& groupID,
    std::vector<Ref<MVRCoreAppFrame>> frames) {
  auto group = MVRWebviewGroup::make(groupID, styles, std::move(frames));
  // A group already under this id is dropped from the map; its windows are not closed here.
  groups_[groupID] = group;
  return group;
}

// The group's windows become child windows of the window; its selected page loads.
void MVRAppWindow::appendWebviewGroup_toWebview(const std::string& groupID,
                                                const std::string& frameID) {
  auto group = getWebviewGroupByID(groupID);
  auto parent = getFrameByIDWithOutClosing(frameID);
  if (group == nullptr || parent == nullptr) return;
  for (const auto& frame : group->frames()) {
    // Adding a window to itself or to one of its own descendants would make a loop in the view
    // tree.
    if (frame == parent || parent->isDescendantOfView(frame)) continue;
    // As a child of the parent the frame is no longer a direct subview of the container, so
    // getDisplayFrames stops listing it, while frames_ still holds it.
    frame->removeFromSuperview();
    parent->appendNView_forKey(frame, frame->frameID());
  }
  parent->layoutApplyOptions();
  group->loadSelectedPage();
}

Ref<MVRWebviewGroup> MVRAppWindow::getWebviewGroupByID(const std::string& groupID) const {
  auto found = groups_.find(groupID);
  return found == groups_.end() ? nullptr : found->second;
}

bool MVRAppWindow::handleBackKey() {
  auto top = getTopWebview();
  if (top != nullptr && top->keyEventDelegate()->handleKeyEvent(0)) return true;
  // Read after the page was offered the key, since handling it may have changed what is shown.
  auto shown = getDisplayFrames();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if ((*it)->kind() == 0 || (*it)->isClosing()) continue;
    closeFrame_withAnitype_withDuration(*it, "none", 0);
    break;
  }
  // Also the answer when a window was closed above: false says only that no page took the key.
  return false;
}

// Closes without a transition, and also works on a window whose leaving animation is still
// running.
void MVRAppWindow::closeFrame(const std::string& frameID) {
  if (auto frame = getFrameByID(frameID)) finishClose(frame);
}

void MVRAppWindow::finishClose(const Ref<MVRCoreAppFrame>& frame) {
  // A direct close can overtake an animated one, whose callback then arrives for a frame already
  // removed; this makes the second call do nothing. The caller must pass a reference it holds
  // itself, not an element of frames_, because the erase below shifts the elements.
  if (std::find(frames_.begin(), frames_.end(), frame) == frames_.end()) return;
  // Plugins are told while the frame is still listed and open, so they can still look it up.
  forEachPlugin([&frame](const Ref<NXPlugin>& plugin) { plugin->onAppFrameWillClose(frame); });
  // Leaves the list before close runs, so whatever that sets off no longer finds the id.
  std::erase(frames_, frame);
  frame->close();
  frame->removeFromSuperview();
  post(MVRCoreAppFrameDidCloseNotificationKey, frame);
}

// Closes the latest opened first and reads the list anew each round, so frames that a plugin opens
// or closes meanwhile are taken into account.
void MVRAppWindow::closeAll() {
  while (!frames_.empty()) closeFrame(frames_.back()->frameID());
}

Ref<MVRAppTitleBar> MVRAppWindow::titleBar() const {
  if (titleBar_ == nullptr) titleBar_ = MVRAppTitleBar::make(containerView());
  // Renewed on each access because the host may have set another container since; the bar itself
  // moves there only when it is next made visible.
  titleBar_->setContainer(containerView());
  return titleBar_;
}
