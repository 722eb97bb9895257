#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"

// A window's title bar, from its "titleNView" style {"title", "buttons": [{"text"}],
// "searchInput": {"placeholder"}}: the title centred, the buttons on the right in order, the
// search input across the middle when there is one. Typing in the search input, a tap on it,
// its focus and its return key are posted for the window (object: the window, user info
// {"NwindowId", "text", "focus"}). Main thread only.
class MVRTitleNView : public UIView {
  OBJC_CLASS(MVRTitleNView, UIView);
  using Json = nlohmann::ordered_json;

  static constexpr double kHeight = 44;

  static Ref<MVRTitleNView> make(const Ref<UIView>& window, const std::string& windowID);
  // Rebuilds the bar from the style (a dictionary; anything else leaves an empty bar).
  void applyStyle(const Json& style);

  const std::string& title() const { return titleLabel_->text(); }
  // Buttons by index; an index outside the list changes nothing.
  void setButtonText(long index, const std::string& text);
  void setButtonBadge(long index, const std::string& badge);
  void setButtonRedDot(long index, bool shown);
  // What a button shows: its text, then "(badge)" or "•" for the red dot.
  std::string buttonTitle(long index) const;
  std::size_t buttonCount() const { return buttons_.size(); }

  bool hasSearchInput() const { return searchInput_ != nullptr; }
  std::string searchText() const;
  void setSearchText(const std::string& text);
  void setSearchFocus(bool focused);
  const Ref<UITextField>& searchInput() const { return searchInput_; }

  void layoutSubviews() override;

 private:
  struct Button {
    Ref<UIButton> view;
    std::string text;
    std::string badge;
    bool redDot = false;
  };
  static std::string decorated(const Button& button);
  void refreshButton(Button& button);
  void post(const char* name, const Json& extra) const;
  void makeSearchInput(const Json& style);

  WeakRef<UIView> window_;
  std::string windowID_;
  Ref<UILabel> titleLabel_ = objc_new<UILabel>();
  std::vector<Button> buttons_;
  Ref<UITextField> searchInput_;
};
