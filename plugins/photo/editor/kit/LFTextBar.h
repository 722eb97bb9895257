// The text tool's full-screen bar: a text view over a dimmed screen, the text colours, and
// cancel and finish. Finishing hands over a plain-text sticker item (nil when the text is
// empty); a text longer than the limit is cut and the delegate told. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextView.h"
#include "plugins/photo/editor/kit/LFStickerItem.h"

class LFTextBar;

class LFTextBarDelegate {
 public:
  virtual ~LFTextBarDelegate() = default;
  virtual void lf_textBarController_didFinishText(LFTextBar&, const Ref<LFStickerItem>&) {}
  virtual void lf_textBarControllerDidCancel(LFTextBar&) {}
  virtual void lf_textBarControllerDidReachMaximumLimit(LFTextBar&) {}
};

class LFTextBar : public UIView {
  OBJC_CLASS(LFTextBar, UIView);

  static constexpr long kTag = 32735;
  // Characters (code points) a text may hold.
  static constexpr std::size_t kMaxLength = 100;

  // `text`: the sticker being changed, or nil for a new one.
  static Ref<LFTextBar> barWithFrame_text(CGRect frame, const Ref<LFStickerItem>& text);

  std::weak_ptr<LFTextBarDelegate> delegate;

  // Titles and colours of the two buttons, and the height of the top bar.
  void setLayout(const std::string& okTitle, const std::string& cancelTitle,
                 const Ref<UIColor>& okColor, const Ref<UIColor>& cancelColor, double topBarHeight);
  int colorIndex() const { return colorIndex_; }
  void setColorIndex(int index);
  Ref<UITextView> textView() const { return textView_; }
  Ref<LFStickerItem> showText() const { return showText_; }

  void finish();
  void cancel();
  void textViewDidChange(const Ref<UITextView>& textView);

 private:
  void build();

  Ref<UITextView> textView_;
  Ref<UIButton> okButton_;
  Ref<UIButton> cancelButton_;
  Ref<LFStickerItem> showText_;
  int colorIndex_ = 0;
};
