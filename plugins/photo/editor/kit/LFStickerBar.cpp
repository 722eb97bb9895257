/*
 * Builds a row of group buttons with a sticker area below it. The factory picks the groups and
 * calls build, which creates the buttons and the area and then shows a group. showGroup sets
 * shownGroup_ and refills the area through fillStickers; a tap on a sticker goes through
 * selectSticker to the delegate. cacheResources gives back the groups and the group shown in the
 * form the factory accepts.
 */
#include "plugins/photo/editor/kit/LFStickerBar.h"

#include <numbers>

#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIImageView.h"
#include "plugins/photo/editor/kit/LFViewMake.h"

OBJC_IMPLEMENT(LFStickerBar) {}

namespace {

// Height of the button row and side of a square sticker, in points.
constexpr double kGroupRow = 44;
constexpr double kSticker = 64;

// The default stickers: a sun, a heart-red disc and a green square, drawn.
std::vector<Ref<UIImage>> defaultStickers() {
  std::vector<Ref<UIImage>> stickers;
  const double colours[3][3] = {{1, 0.8, 0}, {0.9, 0.1, 0.2}, {0.1, 0.7, 0.3}};
  for (int i = 0; i < 3; ++i) {
    // Not opaque, so the area around the shape stays transparent; a scale of 0 means that of the
    // screen.
    UIGraphicsBeginImageContextWithOptions({kSticker, kSticker}, false, 0);
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (c == nullptr) continue;
    CGContextSetRGBFillColor(c, colours[i][0], colours[i][1], colours[i][2], 1);
    if (i == 2) {
      // A shape of 48 with a margin of 8 on each side fills the 64-point sticker.
      CGContextFillRect(c, {{8, 8}, {48, 48}});
    } else {
      CGContextFillEllipseInRect(c, {{8, 8}, {48, 48}});
    }
    stickers.push_back(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
  }
  return stickers;
}

}  // namespace

nlohmann::ordered_json LFStickerBar::defaultGroups() {
  // The content names are keys that fillStickers compares literally, so both places must change
  // together.
  return Json::array({{{"title", "默认"}, {"contents", {"LFStickerContentDefaultSticker"}}},
                      {{"title", "相册"}, {"contents", {"LFStickerContentAllAlbum"}}}});
}

Ref<LFStickerBar> LFStickerBar::barWithFrame_resource_groups(CGRect frame, const Json& resource,
                                                             const Json& groups) {
  auto bar = lf_viewWithFrame<LFStickerBar>(frame);
  // An earlier bar's resource wins over `groups`, even if its group list is empty. The key is
  // checked first because reading a missing key from a const JSON object is undefined.
  if (resource.is_object() && resource.contains("groups") && resource["groups"].is_array()) {
    bar->groups_ = resource["groups"];
    const Json shown = resource.value("shown", Json());
    // The number is not range-checked here; showGroup does that at the end of build. Without an
    // integer, group 0 is shown.
    if (shown.is_number_integer()) bar->shownGroup_ = shown.get<long>();
  } else if (groups.is_array() && !groups.empty()) {
    bar->groups_ = groups;
  } else {
    bar->groups_ = defaultGroups();
  }
  // The groups must be in place by now, because build makes one button for each.
  bar->build();
  return bar;
}

void LFStickerBar::build() {
  setBackgroundColor(UIColor::colorWithWhite_alpha(34 / 255.0, 0.85));
  const double width = bounds().size.width;
  // The handlers live in buttons that the bar itself holds, so a strong reference would form a
  // cycle and keep the bar alive.
  WeakRef<LFStickerBar> weak = std::static_pointer_cast<LFStickerBar>(self());
  // Two groups in a bar 320 wide get 160 each; the empty case avoids a division by zero.
  const double step = groups_.empty() ? width : width / static_cast<double>(groups_.size());
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame({{step * static_cast<double>(i), 0}, {step, kGroupRow}});
    const Json& group = groups_[i];
    // A malformed group still gets a button with a blank title, so button and group indexes stay
    // equal.
    const Json title = group.is_object() ? group.value("title", Json()) : Json();
    button->setTitle_forState(title.is_string() ? title.get<std::string>() : "",
                              UIControlStateNormal);
    button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    const long index = static_cast<long>(i);
    button->addHandler_forControlEvents(
        [weak, index](const Ref<UIControl>&, UIControlEvents) {
          if (auto me = weak.lock()) me->showGroup(index);
        },
        UIControlEventTouchUpInside);
    groupButtons_.push_back(button);
    addSubview(button);
  }
  // The area must exist before showGroup runs, because fillStickers clears and fills it.
  stickerArea_ =
      lf_viewWithFrame<UIView>({{0, kGroupRow}, {width, bounds().size.height - kGroupRow}});
  addSubview(stickerArea_);
  showGroup(shownGroup_);
}

void LFStickerBar::showGroup(long index) {
  // An index out of range falls back to the first group. With no groups it is 0 as well, and
  // fillStickers returns before using it.
  if (index < 0 || index >= static_cast<long>(groups_.size())) index = 0;
  shownGroup_ = index;
  for (std::size_t i = 0; i < groupButtons_.size(); ++i) {
    groupButtons_[i]->setSelected(static_cast<long>(i) == index);
  }
  fillStickers();
}

void LFStickerBar::fillStickers() {
  // Loops over a copy, since removing a view changes the list of subviews.
  for (const auto& view : std::vector<Ref<UIView>>(stickerArea_->subviews())) {
    view->removeFromSuperview();
  }
  stickers_.clear();
  if (groups_.empty()) return;
  const Json& group = groups_[static_cast<std::size_t>(shownGroup_)];
  const Json contents = group.is_object() ? group.value("contents", Json()) : Json();
  if (!contents.is_array()) return;
  for (const Json& content : contents) {
    // Any other content name adds no pictures.
    if (content == "LFStickerContentDefaultSticker") {
      for (const auto& sticker : defaultStickers()) stickers_.push_back(sticker);
    }
  }
  WeakRef<LFStickerBar> weak = std::static_pointer_cast<LFStickerBar>(self());
  for (std::size_t i = 0; i < stickers_.size(); ++i) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    // Stickers run in one row with gaps of 10: the first starts at x = 10, the second at 84.
    button->setFrame({{10 + (kSticker + 10) * static_cast<double>(i), 10}, {kSticker, kSticker}});
    button->setImage_forState(stickers_[i], UIControlStateNormal);
    button->addHandler_forControlEvents(
        [weak, i](const Ref<UIControl>&, UIControlEvents) {
          // The handler carries the position in stickers_; that stays valid because the buttons
          // are rebuilt together with the list.
          if (auto me = weak.lock()) me->selectSticker(i);
        },
        UIControlEventTouchUpInside);
    stickerArea_->addSubview(button);
  }
}

void LFStickerBar::selectSticker(std::size_t index) {
  auto listener = delegate.lock();
  if (listener == nullptr) return;
  // An index past the list reaches the delegate as a null picture rather than being dropped.
  listener->lf_stickerBar_didSelectImage(*this,
                                         index < stickers_.size() ? stickers_[index] : nullptr);
}

nlohmann::ordered_json LFStickerBar::cacheResources() const {
  // The keys must match those read by barWithFrame_resource_groups.
  return {{"groups", groups_}, {"shown", shownGroup_}};
}
