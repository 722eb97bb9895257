// The editor's main toolbar: one item per enabled tool (drawing 1, stickers 2, text 4,
// mosaic 8, crop 16, filters 128), and above it, while drawing or mosaic is selected, that
// tool's row: the undo button with the pen colours or the three mosaic kinds (each with a
// waiting mark while its brush is being made). Main thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/uikit/UIButton.h"
#include "plugins/photo/editor/kit/LFEditToolbarDelegate.h"

class LFEditToolbar : public UIView {
  OBJC_CLASS(LFEditToolbar, UIView);

  static constexpr unsigned long kDraw = 1;
  static constexpr unsigned long kSticker = 2;
  static constexpr unsigned long kText = 4;
  static constexpr unsigned long kSplash = 8;
  static constexpr unsigned long kCrop = 16;
  static constexpr unsigned long kFilter = 128;
  static constexpr double kRowHeight = 44;
  static constexpr int kColorCount = 14;
  static constexpr int kSplashKinds = 3;

  // `frame` covers both rows and the bottom inset.
  static Ref<LFEditToolbar> toolbarWithType_frame(unsigned long type, CGRect frame);

  std::weak_ptr<LFEditToolbarDelegate> delegate;

  const std::vector<unsigned long>& items() const { return items_; }
  // As a tap on the item; nothing for an item the bar does not have.
  void selectMainMenuIndex(unsigned long item);
  // The drawing or mosaic item whose row is open; 0 for none.
  unsigned long selectedItem() const { return selected_; }
  void setRevokeEnabled(unsigned long item, bool enabled);
  bool isRevokeEnabled(unsigned long item) const;
  void revoke();

  int drawColorIndex() const { return colorIndex_; }
  // Out of range keeps the index.
  void setDrawColorIndex(int index);
  Ref<UIColor> drawColor() const;
  static Ref<UIColor> colorAtIndex(int index);
  long brushIndex() const { return brush_; }
  long brushSubIndex() const { return brushSub_; }
  void setBrush(long index, long subIndex);
  int splashIndex() const { return splash_; }
  // As a tap on the kind.
  void selectSplashIndex(int kind);
  void setSplashWait(bool waiting, int kind);
  bool isSplashWaiting(int kind) const;

 private:
  void build();
  void tapItem(unsigned long item);
  void showSubRow();
  Ref<UIButton> makeButton(CGRect frame, const std::string& title);

  std::vector<unsigned long> items_;
  std::vector<Ref<UIButton>> itemButtons_;
  Ref<UIView> subRow_;
  Ref<UIButton> revokeButton_;
  std::vector<Ref<UIButton>> colorButtons_;
  std::vector<Ref<UIButton>> splashButtons_;
  unsigned long selected_ = 0;
  bool revokeDraw_ = false;
  bool revokeSplash_ = false;
  int colorIndex_ = 2;
  long brush_ = 0;
  long brushSub_ = 0;
  int splash_ = 0;
  std::array<bool, kSplashKinds> waiting_{};
};
