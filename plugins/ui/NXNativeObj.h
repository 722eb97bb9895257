#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/NXNativeView.h"
#include "host/NXNativeViewContext.h"
#include "host/NXPlugin.h"
#include "plugins/ui/NXBitmapObj.h"
#include "plugins/ui/NXNVAnimation.h"

class MVRCoreAppFrame;

// Native views for pages (feature "NativeObj"): views the page creates, draws on, styles,
// shows, hides and closes. Views belong to the application window's registry, never to this
// plugin; lookups by native id go there. Arguments are read by position; an argument of the
// wrong type counts as absent, and an id that names no view ends the call without effect.
// Drawing calls never answer. Main thread.
class NXNativeObj : public NXPlugin, public NXNativeViewContext {
  OBJC_CLASS(NXNativeObj, NXPlugin);

  // [script id, native id, styles, draw items, view type]
  void View(Ref<NXMethod> method);
  // Each argument a sub-view description {"id", "uuid", "styles", "tags", "type"}.
  void crateSubNViews(Ref<NXMethod> method);
  void updateSubNViews(Ref<NXMethod> method);
  // [_, title bar native id, styles, frame id]: creates the frame's title bar, or restyles the
  // bar that has the id; nothing without a frame id.
  void Navigationbar(Ref<NXMethod> method);
  // [_, slider native id, images]: on an image slider only (view type "ImageSlider").
  void setImages(Ref<NXMethod> method);
  void addImages(Ref<NXMethod> method);
  // [_, slider native id] -> the index shown, or null for a view that is no slider.
  std::string currentImageIndex(Ref<NXMethod> method);
  // [_, native id, ...] for the rest.
  void show(Ref<NXMethod> method);
  void hide(Ref<NXMethod> method);
  void view_close(Ref<NXMethod> method);
  void setStyle(Ref<NXMethod> method);
  std::string isVisible(Ref<NXMethod> method);
  // [script id] -> {"id", "uuid", "type", "styles"} or null.
  std::string getViewById(Ref<NXMethod> method);
  void view_reset(Ref<NXMethod> method);
  void view_restore(Ref<NXMethod> method);
  void view_draw(Ref<NXMethod> method);
  void drawText(Ref<NXMethod> method);
  void drawRichText(Ref<NXMethod> method);
  void view_drawRect(Ref<NXMethod> method);
  void drawBitmap(Ref<NXMethod> method);
  void view_clearRect(Ref<NXMethod> method);
  // [_, native id, rectangle, input styles, draw id]
  void drawInput(Ref<NXMethod> method);
  // [_, native id, input draw id] -> the input's focus (false when there is none).
  std::string getInputFocusById(Ref<NXMethod> method);
  // [_, native id, input draw id, focus]: only a number sets the focus.
  void setInputFocusById(Ref<NXMethod> method);
  // [_, native id, input draw id] -> the input's text, or null.
  std::string getInputValueById(Ref<NXMethod> method);
  // [_, native id, event name, callback id]
  void addEventListener(Ref<NXMethod> method);
  void setEventListener(Ref<NXMethod> method);
  // [_, native id, flag (default true)]
  void interceptTouchEvent(Ref<NXMethod> method);
  void setTouchEventRect(Ref<NXMethod> method);
  void updateFromHtml(Ref<NXMethod> method);
  // [_, native id, animation options, callback id] -> 0 when the animation ends.
  void view_animate(Ref<NXMethod> method);
  // [options {"type", "duration" ms}, bottom view, top view, callback id] -> 0 at the end. A
  // view is {"viewId": native or script id} or, failing that, a view made on the spot from
  // {"uuid": bitmap id, "texts": {"value", "textStyles", "textRect"}}. Nothing happens, and
  // nothing answers, without a bottom view.
  void startAnimation(Ref<NXMethod> method);
  // Ends every animation started here, putting its views back as they were.
  void clearAnimation(Ref<NXMethod> method);
  // A drag on a native view ended with an action: 2 shows it, 3 hides it, 4 closes it.
  void drag_view_doAction(const Ref<NSObject>& view, long action);

  // Events of the views this plugin made, answered in the web view that listens.
  void toSucessCallback_inWebview_withJSON_keepCallback(const std::string& callbackId,
                                                        const std::string& webviewID,
                                                        const Json& payload,
                                                        bool keepCallback) override;

  // Bitmaps: [bitmap id, name, page path]; the others as their pages call them.
  void Bitmap(Ref<NXMethod> method);
  // [bitmap id, page path, callback id] -> 0 or a code.
  void load(Ref<NXMethod> method);
  // [bitmap id, data (URL or Base64), callback id] -> 0 or a code.
  void loadBase64Data(Ref<NXMethod> method);
  // [bitmap id, target page path, options, callback id] -> {"path", "w", "h", "size"}.
  void save(Ref<NXMethod> method);
  // [bitmap id, frame id, callback id, options {"clip", "check"}] -> 0 or a code.
  void captureWebview(Ref<NXMethod> method);
  std::string toBase64Data(Ref<NXMethod> method);
  std::string getItems(Ref<NXMethod> method);
  std::string getBitmapById(Ref<NXMethod> method);
  void clear(Ref<NXMethod> method);
  void bitmapRecycle(Ref<NXMethod> method);
  // The first bitmap whose id matches without regard to case; null for anything else.
  Ref<NXBitmapObj> getBitmap(const Json& bitmapID) const;
  std::string errorMsgWithCode(long code) const override;

  ~NXNativeObj() override;

  Ref<NSObject> getNativeViewById(const std::string& nativeID) const;
  Ref<NSObject> getNativeViewByJSId(const std::string& jsID) const;
  Ref<NXNativeView> createNativeViewById(const std::string& nativeID, const std::string& jsID,
                                         const Json& styles, const Json& items,
                                         const std::optional<std::string>& type,
                                         const Json& options);
  // Draws a list of draw items on the view, in order; a list that is no array is ignored.
  void draw_inNativeView_withOptions(const Json& items, const Ref<NXNativeView>& view,
                                     const Json& options);

 private:
  std::vector<Ref<NXBitmapObj>> bitmapObjs_;
  std::vector<Ref<NXNVAnimation>> NVAnimations_;

  void answer(const std::string& callbackId, long code, const Json& success) const;
  Ref<NXNativeView> viewAt(const Ref<NXMethod>& method) const;
  void setSliderImages(const Ref<NXMethod>& method, bool append);
  // The view types this plugin makes besides plain views.
  void registerViewTypes() const;
  Ref<NXNVInputControl> inputAt(const Ref<NXMethod>& method) const;
  static Json inputStyles(const Json& styles, const Json& options);
  Json callOptions(const std::string& webviewID) const;
  std::string baseURL() const;
  // The image source of an item: a confined system path, or null.
  Ref<NSObject> imageSource(const Json& source) const;
  // A copy of the text styles, with the family of their font file when it registers.
  Json textStyles(const Json& styles) const;
  void drawItem(const Json& item, const Ref<NXNativeView>& view, const Json& options);
  void drawTextCall(const Ref<NXMethod>& method, bool rich);
  void restyle(const Ref<NXNativeView>& view, const Json& styles);
  Ref<UIView> container() const;
  // Shows the view where it is, else in the application window's container, in front.
  void showView(const Ref<NXNativeView>& view) const;
  // The view an animation description names, or one made from its bitmap and text.
  Ref<NXNativeView> animationView(const Json& description);
  void clearAnimations();
  static std::string generatedNativeID();
};
