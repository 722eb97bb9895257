// The sticker layer: pictures and plain texts placed over the picture. A finger moves the
// one it touches, which becomes the selected (active) sticker. Main thread only.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/uikit/UIView.h"
#include "plugins/photo/editor/kit/LFStickerItem.h"

class LFStickerView : public UIView {
  OBJC_CLASS(LFStickerView, UIView);
  using Json = nlohmann::ordered_json;

  Ref<UIView> initWithFrame(CGRect frame) override;

  std::function<void(bool moving)> movingChanged;
  // The user selected a sticker (active YES) or let it go.
  std::function<void(const Ref<LFStickerItem>& item, bool active)> selectionChanged;

  // Placed at the middle of `visible` (this view's coordinates) and made the active one,
  // without telling `selectionChanged`.
  void createStickerItem(const Ref<LFStickerItem>& item, CGRect visible);
  void changeSelectStickerItem(const Ref<LFStickerItem>& item);
  void removeSelectStickerItem();
  void activeSelectStickerView();
  void deactivateStickerView();
  Ref<LFStickerItem> selectedItem() const;
  bool isActive() const { return active_; }
  std::size_t count() const { return items_.size(); }
  const std::vector<Ref<LFStickerItem>>& items() const { return items_; }
  bool hasContent() const { return !items_.empty(); }

  Json data() const;
  void setData(const Json& data);

  Ref<UIView> hitTest_withEvent(CGPoint point, const Ref<UIEvent>& event) override;
  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesCancelled_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;

 private:
  Ref<UIView> makeView(const Ref<LFStickerItem>& item) const;
  long indexAt(CGPoint point) const;
  void select(long index, bool tell);
  void endMove();

  std::vector<Ref<LFStickerItem>> items_;
  std::vector<Ref<UIView>> views_;
  long selected_ = -1;
  bool active_ = false;
  bool moving_ = false;
  CGPoint lastPoint_{};
};
