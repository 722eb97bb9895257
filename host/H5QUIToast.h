#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/foundation/NSTimer.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

// The host's toast: a short message (with an optional icon) in a dark rounded box over its
// container, hiding itself on the run loop's clock. Rich text is drawn as its plain text.
// Configure with the setters, then `show:`. Main thread only (the class-level `show:
// withVerticalAlignment:` may be called from any thread: it hands itself to the main queue).
class H5QUIToast : public UIView {
  OBJC_CLASS(H5QUIToast, UIView);

  // Vertical places: the default is the bottom.
  static constexpr long kBottom = 1;
  static constexpr long kCenter = 2;
  static constexpr long kTop = 3;
  // Horizontal places: the default is the middle.
  static constexpr long kLeft = 0;
  static constexpr long kRight = 1;
  static constexpr long kMiddle = 2;
  static constexpr double kDefaultAutoHide = 2;
  static constexpr double kLongAutoHide = 3.5;

  // `type`: 1 rich text, 0 plain.
  Ref<H5QUIToast> initWithSuperView_withType(const Ref<UIView>& container, long type);
  void setBaseURL(const std::string& url) { baseURL_ = url; }
  void setRichTextStyle(const nlohmann::ordered_json& style) { richTextStyle_ = style; }
  void setJsContextWebviewId(const std::string& id) { webviewId_ = id; }
  void setLabelText(const std::string& text);
  const std::string& labelText() const { return label_->text(); }
  void setImageSize(double width, double height);
  void setIconImage(const Ref<UIImage>& image);
  Ref<UIImage> iconImage() const { return icon_->image(); }
  CGSize imageSize() const { return imageSize_; }
  // 1 puts the icon beside the text; otherwise above it.
  void setLayoutMode(long mode) { layoutMode_ = mode; }
  long layoutMode() const { return layoutMode_; }
  void setAutoHideTime(double seconds) { autoHide_ = seconds; }
  double autoHideTime() const { return autoHide_; }
  void setAlignment(long alignment) { alignment_ = alignment; }
  long alignment() const { return alignment_; }
  void setVerticalAlignment(long alignment) { verticalAlignment_ = alignment; }
  long verticalAlignment() const { return verticalAlignment_; }
  void setBkColor(const Ref<UIColor>& color);
  long type() const { return type_; }
  const nlohmann::ordered_json& richTextStyle() const { return richTextStyle_; }

  // Lays out, puts the toast in its container (when not already there) and starts the clock.
  void show(bool animated);
  // Leaves the container at once.
  void hide(bool animated);

  // The shell's one-line toast on the key window.
  static void show_withVerticalAlignment(const std::string& text, long verticalAlignment);

  struct Shown {
    std::string text;
    long verticalAlignment;
  };
  static std::vector<Shown> shownForTesting();
  static void resetForTesting();

 private:
  void layout();

  WeakRef<UIView> container_;
  long type_ = 0;
  std::string baseURL_;
  nlohmann::ordered_json richTextStyle_;
  std::string webviewId_;
  Ref<UILabel> label_;
  Ref<UIImageView> icon_;
  CGSize imageSize_{};
  long layoutMode_ = 0;
  double autoHide_ = kDefaultAutoHide;
  long alignment_ = kMiddle;
  long verticalAlignment_ = kBottom;
  Ref<NSTimer> timer_;
};
