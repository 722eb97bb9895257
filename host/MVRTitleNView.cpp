/*
 * A title bar built from one JSON style: a centred title, a row of buttons and an optional search
 * field. make() ties the bar to its window, applyStyle() rebuilds the contents, the setters then
 * change single parts, and layoutSubviews() places everything. Search events leave through post()
 * as notifications whose object is the window, held weakly so the bar does not keep it alive.
 */
#include "host/MVRTitleNView.h"

#include "host/MVRCoreAppFrameNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRTitleNView) {}

namespace {
constexpr double kButtonWidth = 60;
constexpr double kSideMargin = 8;

// Empty for a non-object, a missing key or a value that is not a string, so a title given as the
// number 5 reads as "".
std::string textOf(const nlohmann::ordered_json& dict, const char* key) {
  if (!dict.is_object()) return "";
  auto found = dict.find(key);
  return found != dict.end() && found->is_string() ? found->get<std::string>() : "";
}
}  // namespace

Ref<MVRTitleNView> MVRTitleNView::make(const Ref<UIView>& window, const std::string& windowID) {
  auto bar = objc_new<MVRTitleNView>();
  bar->window_ = window;
  bar->windowID_ = windowID;
  bar->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.97, 0.97, 0.97, 1));
  bar->titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  bar->addSubview(bar->titleLabel_);
  return bar;
}

// Replaces everything: a style without a title clears it, and badges, red dots and typed search
// text are lost, since none of them is read from the style.
void MVRTitleNView::applyStyle(const Json& style) {
  titleLabel_->setText(textOf(style, "title"));
  for (const Button& button : buttons_) button.view->removeFromSuperview();
  buttons_.clear();
  // A named object, so both branches below are const lvalues and the reference binds without
  // copying the list.
  const Json empty = Json::array();
  const Json& buttons = style.is_object() && style.contains("buttons") ? style["buttons"] : empty;
  // A "buttons" entry that is not an array gives no buttons. An element without text still gets
  // one, so indexes match the style's array.
  for (std::size_t i = 0; buttons.is_array() && i < buttons.size(); ++i) {
    Button button{UIButton::buttonWithType(UIButtonTypeSystem), textOf(buttons[i], "text"), "",
                  false};
    button.view->setAccessibilityLabel(button.text);
    addSubview(button.view);
    refreshButton(button);
    buttons_.push_back(std::move(button));
  }
  if (searchInput_ != nullptr) searchInput_->removeFromSuperview();
  searchInput_ = nullptr;
  if (style.is_object() && style.contains("searchInput") && style["searchInput"].is_object())
    makeSearchInput(style["searchInput"]);
  // The new views get their frames only in layoutSubviews().
  setNeedsLayout();
}

void MVRTitleNView::makeSearchInput(const Json& style) {
  searchInput_ = objc_new<UITextField>();
  searchInput_->setPlaceholder(textOf(style, "placeholder"));
  searchInput_->setBorderStyle(UITextBorderStyleRoundedRect);
  // The field belongs to the bar, so a strong reference in its handlers would form a cycle and
  // keep both alive. shared_from_this() needs a bar already owned by a Ref, as it is after make().
  WeakRef<MVRTitleNView> weak = std::static_pointer_cast<MVRTitleNView>(shared_from_this());
  const auto on = [this, weak](UIControlEvents events, auto action) {
    searchInput_->addHandler_forControlEvents(
        [weak, action](const Ref<UIControl>&, UIControlEvents) {
          if (auto bar = weak.lock()) action(*bar);
        },
        events);
  };
  on(UIControlEventEditingChanged, [](const MVRTitleNView& bar) {
    bar.post(MVRCoreAppFrameTitleNViewSearchInputChangedNotificationKey, {});
  });
  // Gaining focus posts two notifications, clicked first and then the focus change.
  on(UIControlEventEditingDidBegin, [](const MVRTitleNView& bar) {
    bar.post(MVRCoreAppFrameTitleNViewSearchInputClickedNotificationKey, {});
    bar.post(MVRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey, {{"focus", "true"}});
  });
  on(UIControlEventEditingDidEnd, [](const MVRTitleNView& bar) {
    bar.post(MVRCoreAppFrameTitleNViewSearchInputFocusChangedNotificationKey, {{"focus", "false"}});
  });
  on(UIControlEventEditingDidEndOnExit, [](const MVRTitleNView& bar) {
    bar.post(MVRCoreAppFrameTitleNViewSearchInputConfirmedNotificationKey, {});
  });
  addSubview(searchInput_);
}

// Adds the window's id and the current search text to each notification. An entry in extra with
// the same key replaces them, and {} adds nothing.
void MVRTitleNView::post(const char* name, const Json& extra) const {
  Json info{{"NwindowId", windowID_}, {"text", searchText()}};
  for (const auto& [key, value] : extra.items()) info[key] = value;
  NSNotificationCenter::defaultCenter().postNotificationName(name, window_.lock(), info);
}

// Text "Mail" with badge "3" and the red dot gives "Mail(3) •". The parts are stored separately,
// so changing one keeps the others.
std::string MVRTitleNView::decorated(const Button& button) {
  std::string title = button.text;
  if (!button.badge.empty()) title += "(" + button.badge + ")";
  if (button.redDot) title += " \u2022";
  return title;
}

void MVRTitleNView::refreshButton(Button& button) {
  button.view->setTitle_forState(decorated(button), UIControlStateNormal);
}

// Gives the title as shown, with badge and dot, not the bare text; an index out of range gives "".
std::string MVRTitleNView::buttonTitle(long index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return "";
  return decorated(buttons_[static_cast<std::size_t>(index)]);
}

void MVRTitleNView::setButtonText(long index, const std::string& text) {
  if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return;
  buttons_[static_cast<std::size_t>(index)].text = text;
  refreshButton(buttons_[static_cast<std::size_t>(index)]);
}

void MVRTitleNView::setButtonBadge(long index, const std::string& badge) {
  if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return;
  buttons_[static_cast<std::size_t>(index)].badge = badge;
  refreshButton(buttons_[static_cast<std::size_t>(index)]);
}

void MVRTitleNView::setButtonRedDot(long index, bool shown) {
  if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return;
  buttons_[static_cast<std::size_t>(index)].redDot = shown;
  refreshButton(buttons_[static_cast<std::size_t>(index)]);
}

std::string MVRTitleNView::searchText() const {
  return searchInput_ == nullptr ? "" : searchInput_->text();
}

void MVRTitleNView::setSearchText(const std::string& text) {
  if (searchInput_ != nullptr) searchInput_->setText(text);
}

void MVRTitleNView::setSearchFocus(bool focused) {
  if (searchInput_ == nullptr) return;
  if (focused) {
    searchInput_->becomeFirstResponder();
  } else {
    searchInput_->resignFirstResponder();
  }
}

// Buttons from the right edge; the title, or the search input, in the room left of them.
void MVRTitleNView::layoutSubviews() {
  const CGRect area = bounds();
  double right = area.size.width - kSideMargin;
  // Walks backwards so the last button is rightmost and the first ends up leftmost. In a bar 320
  // wide, two buttons start at 252 and 192.
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
    right -= kButtonWidth;
    it->view->setFrame(CGRectMake(right, 0, kButtonWidth, area.size.height));
  }
  // Leaves as much room on the left as the buttons take on the right, which keeps the title
  // centred in the whole bar: with right at 192, left is 128 and the middle 64 wide. A third
  // button puts right at 132 and left at 188, and the width stops at 0 instead of going negative.
  const double left = area.size.width - right;
  const CGRect middle = CGRectMake(left, 0, std::max(0.0, right - left), area.size.height);
  titleLabel_->setFrame(middle);
  // The field takes the title's room, 6 less at top and at bottom.
  if (searchInput_ != nullptr) searchInput_->setFrame(CGRectInset(middle, 0, 6));
}
