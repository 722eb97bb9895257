#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/H5CoreWebviewCreateOptins.h"
#include "host/MVRAppTitleBar.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRNativeViewRegistry.h"
#include "host/MVRWebviewGroup.h"

// The application's window: its web view frames, in the order they were opened, shown in its
// container view (the host's root container once set, else a view of the screen's size).
// Transitions run on the run loop's clock (MVRCoreAnimation); the window's show and hide are
// posted when they end. Main thread only.
class MVRAppWindow final : public NSObject {
  OBJC_CLASS(MVRAppWindow, NSObject);

  static Ref<MVRAppWindow> make(const Ref<MVRAppContext>& context);

  // Opens a frame (not on screen yet); an id already open answers that frame.
  Ref<MVRCoreAppFrame> openFrame(const std::string& frameID, const std::string& name,
                                 const std::string& baseURL);
  // A window a page creates: laid out by the options' styles, opened by the options' window,
  // loading `url` at once when the options say so. An id already open answers that frame.
  Ref<MVRCoreAppFrame> createWebview_withOptions(const std::string& url,
                                                 const Ref<H5CoreWebviewCreateOptins>& options);
  // Also finds windows that are closing.
  Ref<MVRCoreAppFrame> getFrameByID(const std::string& frameID) const;
  Ref<MVRCoreAppFrame> getFrameByIDWithOutClosing(const std::string& frameID) const;
  Ref<MVRCoreAppFrame> getFrameByName(const std::string& name) const;
  const std::vector<Ref<MVRCoreAppFrame>>& frames() const { return frames_; }
  const std::vector<Ref<MVRCoreAppFrame>>& allFrames() const { return frames_; }
  // The front-most window on screen and not closing; null when none is.
  Ref<MVRCoreAppFrame> getTopWebview() const;
  // The windows on screen and not hidden, back to front.
  std::vector<Ref<MVRCoreAppFrame>> getDisplayFrames() const;
  // Descriptors ({"uuid", "id", "extras"}) of the open windows that `frameID` opened, in order.
  nlohmann::ordered_json getOpendFrameAllInfo(const std::string& frameID) const;
  // Calls `visit` with each plugin of each frame open now, frame by frame. A frame that an
  // earlier call closes is skipped; one it opens is not visited.
  void forEachPlugin(const std::function<void(const Ref<NXPlugin>&)>& visit) const;

  Ref<UIView> containerView() const;
  Ref<UIView> contentView() const { return containerView(); }
  // Moves every window on screen into `view` (the host's root container).
  void setContainerView(const Ref<UIView>& view);

  // Puts the window in front, unhidden and laid out, at once; posts its show.
  void showFrame(const Ref<MVRCoreAppFrame>& frame);
  // Puts the window in front (or just behind `behind`) and runs the entering word; at its end
  // the show is posted and a tracked `delegate` hears animationDidEnd with `context`.
  void showFrame_withAnitype_withDuration_withAssignFrame_withBehindFrame_withDelegate_withContext(
      const Ref<MVRCoreAppFrame>& frame, const std::string& type, double seconds,
      const Ref<MVRCoreAppFrame>& assign, const Ref<MVRCoreAppFrame>& behind,
      const Ref<NSObject>& delegate, const nlohmann::ordered_json& context);
  // Runs the leaving word, then hides the window and posts its hide.
  void hideFrame_withAnitype_withDuration(const Ref<MVRCoreAppFrame>& frame,
                                          const std::string& type, double seconds);
  // Marks the window closing, runs the leaving word, then closes it (see closeFrame).
  void closeFrame_withAnitype_withDuration(const Ref<MVRCoreAppFrame>& frame,
                                           const std::string& type, double seconds);
  // Hides or shows a window at once and posts the change; a null frame does nothing.
  void setFrame_visiable(const Ref<MVRCoreAppFrame>& frame, bool visible);
  void removeFrameFromParent(const Ref<MVRCoreAppFrame>& frame);
  // Whether a plain show is finished later by the host; this host never delays one unless a
  // test says so.
  bool delayShowFrame(const Ref<MVRCoreAppFrame>& frame) const;
  void setDelaysShows(bool delays) { delaysShows_ = delays; }

  // Two windows moved together, and a window the user drags (see MVRWindowMotion).
  void animationWithWebview_withFollowWebview_withDelegate_withContext(
      const nlohmann::ordered_json& webview, const nlohmann::ordered_json& follow,
      const Ref<NSObject>& delegate, const nlohmann::ordered_json& context);
  void dragWebview_withOptions_withBindWebview_withJSTriggerWebview_callbackId(
      const nlohmann::ordered_json& webview, const nlohmann::ordered_json& options,
      const nlohmann::ordered_json& bind, const nlohmann::ordered_json& trigger,
      const nlohmann::ordered_json& callbackId);

  // Makes (or, for an id in use, replaces) a group of windows (see MVRWebviewGroup).
  Ref<MVRWebviewGroup> createWebviewGroup_withID_withSubWebviews(
      const nlohmann::ordered_json& styles, const std::string& groupID,
      std::vector<Ref<MVRCoreAppFrame>> frames);
  Ref<MVRWebviewGroup> getWebviewGroupByID(const std::string& groupID) const;
  // Puts the group's windows into the window `frameID` as its child windows; the selected
  // page loads. An unknown group or window changes nothing.
  void appendWebviewGroup_toWebview(const std::string& groupID, const std::string& frameID);

  // The native views pages create (MVRNView kinds), by native and script id.
  MVRNativeViewRegistry& nativeViews() { return nativeViews_; }
  // A native view of the registry by its native id; null when none.
  Ref<UIView> getNativeViewById(const std::string& nativeID) const {
    return nativeViews_.viewByID(nativeID);
  }

  // The back key: offered to the top window's key dispatcher; when nothing takes it, the
  // front-most window that is not the launch window closes. Answers whether it was taken.
  bool handleBackKey();

  // Every live plugin hears `onAppFrameWillClose:` first (whichever frame closes), then the
  // frame's own plugins are released, it leaves the screen and the close is announced.
  void closeFrame(const std::string& frameID);
  void closeAll();

  // Hears every entry delivered to any frame of the window, with its frame.
  using Listener = std::function<void(const Ref<MVRCoreAppFrame>&, const nlohmann::ordered_json&)>;
  void setListener(Listener listener);
  // Hears streamed answers in place of the listener (see MVRCoreAppFrame::setStreamListener).
  using StreamListener =
      std::function<void(const Ref<MVRCoreAppFrame>&, const std::string& callbackId,
                         std::string_view shared, std::string_view tail)>;
  void setStreamListener(StreamListener listener);
  // Applies to every frame, open now or later (see MVRCoreAppFrame::setKeepsTranscript).
  void setKeepsTranscripts(bool keeps);

  // The application's title bar and its menu over the container (see MVRAppTitleBar).
  Ref<MVRAppTitleBar> titleBar() const;
  bool isBarHidden() const { return titleBar()->isBarHidden(); }
  void setBarVisble(bool visible) { titleBar()->setBarVisble(visible); }
  CGRect getBarRect() const { return titleBar()->getBarRect(); }
  void showMenu_clickBlock_doneBlock_dismissBlock(const Ref<ZVSANavMenuStore>& store,
                                                  MVRAppTitleBar::ClickBlock click,
                                                  MVRAppTitleBar::DoneBlock done,
                                                  MVRAppTitleBar::DismissBlock dismiss) {
    titleBar()->showMenu_clickBlock_doneBlock_dismissBlock(store, std::move(click), std::move(done),
                                                           std::move(dismiss));
  }
  void dismissMenu() { titleBar()->dismissMenu(); }
  void setShowMenuStore(const Ref<ZVSANavMenuStore>& store) { titleBar()->setShowMenuStore(store); }

  // Restores the web views the system took while a full-screen page of a plugin was up. No
  // web process is ever lost here: the request is only counted. Main thread.
  void recoveryCrashWebview() { ++recoveryRequests_; }
  long recoveryCrashWebviewCount() const { return recoveryRequests_; }

 private:
  mutable Ref<MVRAppTitleBar> titleBar_;

  WeakRef<MVRAppContext> context_;
  std::vector<Ref<MVRCoreAppFrame>> frames_;
  mutable Ref<UIView> ownContainer_;  // made on first use, until a host container is set
  WeakRef<UIView> container_;
  Listener listener_;
  StreamListener streamListener_;
  bool keepsTranscripts_ = true;
  bool delaysShows_ = false;
  std::map<std::string, Ref<MVRWebviewGroup>> groups_;
  MVRNativeViewRegistry nativeViews_;
  long recoveryRequests_ = 0;

  void listenTo(const Ref<MVRCoreAppFrame>& frame);
  void place(const Ref<MVRCoreAppFrame>& frame, const Ref<MVRCoreAppFrame>& behind);
  void finishClose(const Ref<MVRCoreAppFrame>& frame);
  static void post(const char* name, const Ref<MVRCoreAppFrame>& frame);
};

// Posted after a frame closed; the notification's object is the frame.
extern const char* const MVRCoreAppFrameDidCloseNotificationKey;
