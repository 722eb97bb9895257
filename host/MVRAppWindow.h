#pragma once

#include <string>
#include <vector>

#include "host/MVRCoreAppFrame.h"

// The application's window: its web view frames, in the order they were opened.
class MVRAppWindow final : public NSObject {
  OBJC_CLASS(MVRAppWindow, NSObject);

  static Ref<MVRAppWindow> make(const Ref<MVRAppContext>& context);

  // Opens a frame; an id already open answers that frame.
  Ref<MVRCoreAppFrame> openFrame(const std::string& frameID, const std::string& name,
                                 const std::string& baseURL);
  Ref<MVRCoreAppFrame> getFrameByID(const std::string& frameID) const;
  Ref<MVRCoreAppFrame> getFrameByName(const std::string& name) const;
  const std::vector<Ref<MVRCoreAppFrame>>& frames() const { return frames_; }
  // Calls `visit` with each plugin of each frame open now, frame by frame. A frame that an
  // earlier call closes is skipped; one it opens is not visited.
  void forEachPlugin(const std::function<void(const Ref<NXPlugin>&)>& visit) const;

  // Every live plugin hears `onAppFrameWillClose:` first (whichever frame closes), then the
  // frame's own plugins are released and the close is announced.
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

 private:
  WeakRef<MVRAppContext> context_;
  std::vector<Ref<MVRCoreAppFrame>> frames_;
  Listener listener_;
  StreamListener streamListener_;
  bool keepsTranscripts_ = true;

  void listenTo(const Ref<MVRCoreAppFrame>& frame);
};

// Posted after a frame closed; the notification's object is the frame.
extern const char* const MVRCoreAppFrameDidCloseNotificationKey;
