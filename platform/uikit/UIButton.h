/*
 * Declares a button whose look is chosen by control state. Values live in one map per property;
 * the accessors for current values pass state() to the matching lookup, and the overridden state
 * setters make the subviews follow.
 */
#pragma once

#include <map>
#include <string>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using UIButtonType = long;
// The type is a plain long, and buttonWithType stores whatever number it gets. Only the system
// type changes anything there: it sets a blue title colour for the normal state.
inline constexpr UIButtonType UIButtonTypeCustom = 0;
inline constexpr UIButtonType UIButtonTypeSystem = 1;
inline constexpr UIButtonType UIButtonTypeDetailDisclosure = 2;
inline constexpr UIButtonType UIButtonTypeInfoLight = 3;
inline constexpr UIButtonType UIButtonTypeInfoDark = 4;
inline constexpr UIButtonType UIButtonTypeContactAdd = 5;
inline constexpr UIButtonType UIButtonTypeClose = 7;

// A button: a title, title colour, image and background image per control state (a state
// without its own value shows the normal state's), shown by its title label and image view,
// which follow the current state.
class UIButton : public UIControl {
  OBJC_CLASS(UIButton, UIControl);

  static Ref<UIButton> buttonWithType(UIButtonType type);
  Ref<UIView> initWithFrame(CGRect frame) override;

  UIButtonType buttonType() const { return buttonType_; }

  void setTitle_forState(const std::string& title, UIControlState state);
  // Empty when neither the state nor its fallbacks have a title.
  std::string titleForState(UIControlState state) const;
  void setTitleColor_forState(const Ref<UIColor>& color, UIControlState state);
  // White, not null, when the lookup finds no colour.
  Ref<UIColor> titleColorForState(UIControlState state) const;
  void setImage_forState(const Ref<UIImage>& image, UIControlState state);
  // Null when nothing is found; refresh then hides the image view.
  Ref<UIImage> imageForState(UIControlState state) const;
  void setBackgroundImage_forState(const Ref<UIImage>& image, UIControlState state);
  Ref<UIImage> backgroundImageForState(UIControlState state) const;

  std::string currentTitle() const { return titleForState(state()); }
  Ref<UIColor> currentTitleColor() const { return titleColorForState(state()); }
  Ref<UIImage> currentImage() const { return imageForState(state()); }
  Ref<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

  Ref<UILabel> titleLabel() const { return titleLabel_; }
  Ref<UIImageView> imageView() const { return imageView_; }

  void setEnabled(bool enabled) override;
  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;
  // The image at the left, then the title, centred in the bounds.
  void layoutSubviews() override;

 private:
  // Returns a copy of the value, or a default-constructed T when nothing is found.
  template <class T>
  static T lookUp(const std::map<UIControlState, T>& values, UIControlState state);
  void refresh();

  UIButtonType buttonType_ = UIButtonTypeCustom;
  // Keyed by the whole set of state bits, so a title for highlighted plus selected is an entry of
  // its own beside those for the single states.
  std::map<UIControlState, std::string> titles_;
  std::map<UIControlState, Ref<UIColor>> titleColors_;
  std::map<UIControlState, Ref<UIImage>> images_;
  std::map<UIControlState, Ref<UIImage>> backgroundImages_;
  // Null until initWithFrame runs, which is how refresh tells that the button is still being made.
  Ref<UILabel> titleLabel_;
  Ref<UIImageView> imageView_;
};
