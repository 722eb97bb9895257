#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/MVRNView.h"
#include "host/NXNVDrawItem.h"
#include "host/NXNVInputControl.h"

class MVRAppContext;

// A native view that belongs somewhere: to the application window's container, to a window
// (its `parent`, a window id) or to another owner, with the application it was made for.
// Pages draw on it: an ordered list of items (see NXNVDrawItem), each with an optional draw
// id, that the renderer draws over the view's background whenever it draws the view.
class NXNativeView : public MVRNView {
  OBJC_CLASS(NXNativeView, MVRNView);

  // As a window's (see MVRCoreAppFrame::belongTo): 1 the container, 0 a window, 4 another owner.
  long belongTo() const { return belongTo_; }
  void setBelongTo(long belongTo) { belongTo_ = belongTo; }
  const std::string& parent() const { return parent_; }
  void setParent(std::string frameID) { parent_ = std::move(frameID); }
  Ref<MVRAppContext> context() const { return context_.lock(); }
  void setContext(const Ref<MVRAppContext>& context) { context_ = context; }

  using Json = nlohmann::ordered_json;
  using DrawID = std::optional<std::string>;

  // A page rectangle ("left", "top", "width", "height", "right", "bottom" in points, "px" or
  // percent of `size`) in points; `error` says why when it is no dictionary.
  static CGRect getValueFromJSRect_withReferenceSize_error(const Json& rect, CGSize size,
                                                           std::string* error);

  // `image` is a system path (NSString) or a UIImage; anything else, or a path that does not
  // decode, draws nothing. `sprite` is the part of the image to draw (a page rectangle of the
  // image's size). An item drawn with a draw id in use takes the earlier item's place.
  void drawImage_clipRect_inRect_DrawID(const Ref<NSObject>& image, const Json& sprite,
                                        const Json& rect, const DrawID& drawID);
  void drawRect_fillColor_DrawID(const Json& rect, const Json& fill, const DrawID& drawID);
  void drawText_isRichText_inRect_textStyles_DrawID(const std::string& text, bool rich,
                                                    const Json& rect, const Json& styles,
                                                    const DrawID& drawID);
  // With a draw id: takes that item away. Without: erases the rectangle from what was drawn
  // before it.
  void clearRect_DrawID(const Json& rect, const DrawID& drawID);
  // Empties the list, keeping its items for `restore`.
  void resetDraw();
  void restore();
  Ref<NXNVDrawItem> getDrawByID(const std::string& drawID) const;
  // A text input at the rectangle; `styles` are its input styles.
  void newInputControl_style_controlID(const Json& rect, const Json& styles, const DrawID& drawID);
  // The view that holds the drawn items.
  virtual Ref<NXNativeView> contentView();
  const std::vector<Ref<NXNVDrawItem>>& drawItems() const { return items_; }
  void drawRect(CGRect rect) override;
  void layoutSubviews() override;

  // Events: listeners by event name, each a callback id in a web view; the context (see
  // NXNativeViewContext) delivers them. A tap gives "click" with {"x", "y"} in view points.
  void addEvent_listener_inWebview(const std::string& event, const std::string& callbackId,
                                   const std::string& webviewID);
  // Replaces the event's listeners.
  void setEvent_listener_inWebview(const std::string& event, const std::string& callbackId,
                                   const std::string& webviewID);
  // NO lets touches fall through to what lies below the view.
  void interceptTouchEvent(bool intercept) { intercepts_ = intercept; }
  // Touches count only inside this page rectangle; no dictionary: the whole view.
  void setTouchEventRect(const Json& rect) { touchRect_ = rect; }
  bool pointInside_withEvent(CGPoint point, const Ref<UIEvent>& event) const override;
  // Runs a window animation word on the view: {"type": word ("fade-in", "slide-out-right",
  // ...), "duration": milliseconds (default 200)}. A leaving word hides the view at its end.
  // `complete` runs once, on a later turn.
  void animationWithOptins_withComplete(const Json& options, std::function<void()> complete);
  // Takes the position the page's element has now: {"position": rectangle} or the rectangle
  // itself ("left", "top", "width", "height", "right", "bottom"), laid out again.
  void updateFromHtml(const Json& options);
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;

 protected:
  void addItem(const Ref<NXNVDrawItem>& item, const DrawID& drawID);

 private:
  long belongTo_ = 1;
  std::vector<Ref<NXNVDrawItem>> items_;
  std::vector<Ref<NXNVDrawItem>> lastReset_;
  struct Listener {
    std::string callbackId;
    std::string webviewID;
  };
  std::map<std::string, std::vector<Listener>> listeners_;
  bool intercepts_ = true;
  Json touchRect_;

  // The text fields of the inputs in the list are the view's, and only those.
  void syncInputs();
  std::string parent_;
  WeakRef<MVRAppContext> context_;
};
