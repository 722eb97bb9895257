/*
 * Keeps stickers as two parallel lists, the items and the views built from them, so one index must
 * serve both after each change. A touch looks up a sticker by its view's frame, selects it, and
 * then drags it step by step until the touch ends or is cancelled. Replacing and removing act on
 * the selected index, where -1 stands for no selection. Saving writes texts with their colour and
 * centre, and loading rebuilds both lists from that.
 */
#include "plugins/photo/editor/kit/LFStickerView.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITouch.h"
#include "plugins/photo/editor/kit/LFGeometry.h"
#include "plugins/photo/editor/kit/LFViewMake.h"

OBJC_IMPLEMENT(LFStickerView) {}

namespace {

constexpr double kStickerSide = 100;

}  // namespace

Ref<UIView> LFStickerView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setBackgroundColor(UIColor::clearColor());
  return std::static_pointer_cast<UIView>(self());
}

// Texts are shown as they are: plain text, no markup.
Ref<UIView> LFStickerView::makeView(const Ref<LFStickerItem>& item) const {
  if (item->isText()) {
    // A zero frame is enough because sizeToFit takes the size from the text, so it must follow the
    // text and font. Zero lines means no limit, which keeps the line breaks of a longer text.
    auto label = lf_viewWithFrame<UILabel>(CGRectZero);
    label->setText(item->text);
    label->setTextColor(item->textColor);
    label->setFont(UIFont::boldSystemFontOfSize(24));
    label->setNumberOfLines(0);
    label->sizeToFit();
    return label;
  }
  // Just the size of the rectangle fitted to the 100 by 100 square is used; the callers place the
  // view by setting its centre.
  auto view = lf_viewWithFrame<UIImageView>(
      {CGPointZero, lf::fitRect(item->image->size(), {{0, 0}, {kStickerSide, kStickerSide}}).size});
  view->setImage(item->image);
  return view;
}

void LFStickerView::createStickerItem(const Ref<LFStickerItem>& item, CGRect visible) {
  if (item == nullptr) return;
  Ref<UIView> view = makeView(item);
  view->setCenter({CGRectGetMidX(visible), CGRectGetMidY(visible)});
  items_.push_back(item);
  views_.push_back(view);
  addSubview(view);
  // The new sticker is last in both lists, so after the third one is pushed the index is 3 - 1 =
  // 2.
  select(static_cast<long>(items_.size()) - 1, false);
}

// Swaps the selected sticker under the same index. The centre is carried over rather than the
// frame, because the new view may have another size. Without a selection, or with a null item,
// nothing changes.
void LFStickerView::changeSelectStickerItem(const Ref<LFStickerItem>& item) {
  if (selected_ < 0 || item == nullptr) return;
  const auto index = static_cast<std::size_t>(selected_);
  const CGPoint centre = views_[index]->center();
  views_[index]->removeFromSuperview();
  views_[index] = makeView(item);
  views_[index]->setCenter(centre);
  items_[index] = item;
  addSubview(views_[index]);
}

// Erases the same index from both lists to keep them matched. Later stickers move down by one, so
// the old index would point at a neighbour and is reset to -1.
void LFStickerView::removeSelectStickerItem() {
  if (selected_ < 0) return;
  const auto index = static_cast<std::size_t>(selected_);
  views_[index]->removeFromSuperview();
  views_.erase(views_.begin() + static_cast<long>(index));
  items_.erase(items_.begin() + static_cast<long>(index));
  selected_ = -1;
  active_ = false;
}

void LFStickerView::activeSelectStickerView() {
  if (selected_ >= 0) active_ = true;
}

// Leaves the selected index alone, so the sticker can still be replaced, removed or made active
// again.
void LFStickerView::deactivateStickerView() {
  active_ = false;
}

Ref<LFStickerItem> LFStickerView::selectedItem() const {
  return selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)] : nullptr;
}

// Searches from the end, so where frames overlap the higher index wins: with stickers 0 and 2
// under the point the result is 2.
long LFStickerView::indexAt(CGPoint point) const {
  for (long i = static_cast<long>(views_.size()) - 1; i >= 0; --i) {
    if (CGRectContainsPoint(views_[static_cast<std::size_t>(i)]->frame(), point)) return i;
  }
  return -1;
}

void LFStickerView::select(long index, bool tell) {
  selected_ = index;
  active_ = index >= 0;
  if (tell && selectionChanged) selectionChanged(selectedItem(), active_);
}

// Answers with this view instead of the label or picture hit, so the touch methods below get the
// events. Null away from the stickers lets the touch go on to other views.
Ref<UIView> LFStickerView::hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) {
  if (UIView::hitTest_withEvent(point, event) == nullptr || indexAt(point) < 0) return nullptr;
  return std::static_pointer_cast<UIView>(self());
}

void LFStickerView::touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>&) {
  if (touches.empty()) return;
  lastPoint_ = touches.front()->locationInView(std::static_pointer_cast<UIView>(self()));
  const long index = indexAt(lastPoint_);
  if (index < 0) return;
  select(index, true);
  moving_ = true;
  if (movingChanged) movingChanged(true);
}

void LFStickerView::touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>&) {
  if (!moving_ || touches.empty() || selected_ < 0) return;
  const CGPoint point = touches.front()->locationInView(std::static_pointer_cast<UIView>(self()));
  const auto& view = views_[static_cast<std::size_t>(selected_)];
  const CGPoint centre = view->center();
  // Adds the finger's step since the last event, so the sticker does not jump to the finger: a
  // centre x of 50 becomes 56 when the finger goes from 40 to 46.
  view->setCenter({centre.x + point.x - lastPoint_.x, centre.y + point.y - lastPoint_.y});
  lastPoint_ = point;
}

void LFStickerView::touchesEnded_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  endMove();
}

void LFStickerView::touchesCancelled_withEvent(const UITouchSet&, const Ref<UIEvent>&) {
  endMove();
}

void LFStickerView::endMove() {
  // A touch that hit no sticker never set moving_, so movingChanged(false) is sent only after a
  // matching true.
  if (!moving_) return;
  moving_ = false;
  if (movingChanged) movingChanged(false);
}

nlohmann::ordered_json LFStickerView::data() const {
  Json list = Json::array();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const CGPoint c = views_[i]->center();
    // Pictures are not kept in edit data; a text is.
    if (!items_[i]->isText()) continue;
    const Ref<UIColor>& color = items_[i]->textColor;
    list.push_back({{"text", items_[i]->text},
                    {"color", {color->red(), color->green(), color->blue(), color->alpha()}},
                    {"center", {c.x, c.y}}});
  }
  return list;
}

// Clears before checking the data, so a value that is not an array empties the layer. Loaded
// stickers are not selected, and selectionChanged is not called.
void LFStickerView::setData(const Json& data) {
  for (const auto& view : views_) view->removeFromSuperview();
  views_.clear();
  items_.clear();
  selected_ = -1;
  active_ = false;
  if (!data.is_array()) return;
  for (const Json& entry : data) {
    if (!entry.is_object() || !entry.contains("text") || !entry["text"].is_string()) continue;
    const CGPoint centre = lf::pointFromJson(entry.value("center", Json()));
    const Json color = entry.value("color", Json());
    Ref<UIColor> textColor = UIColor::whiteColor();
    // The colour needs exactly four numbers; anything else keeps the text and shows it in white.
    if (color.is_array() && color.size() == 4 && color[0].is_number() && color[1].is_number() &&
        color[2].is_number() && color[3].is_number()) {
      textColor =
          UIColor::colorWithRed_green_blue_alpha(color[0].get<double>(), color[1].get<double>(),
                                                 color[2].get<double>(), color[3].get<double>());
    }
    auto item = LFStickerItem::itemWithText(entry["text"].get<std::string>(), textColor);
    Ref<UIView> view = makeView(item);
    view->setCenter(centre);
    items_.push_back(item);
    views_.push_back(view);
    addSubview(view);
  }
}
