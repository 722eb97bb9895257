// What a sticker shows: a picture, or a plain text in one colour.
#pragma once

#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"

class LFStickerItem : public NSObject {
  OBJC_CLASS(LFStickerItem, NSObject);

  static Ref<LFStickerItem> itemWithImage(Ref<UIImage> image);
  static Ref<LFStickerItem> itemWithText(std::string text, Ref<UIColor> color);

  Ref<UIImage> image;
  std::string text;
  Ref<UIColor> textColor;
  bool isText() const { return image == nullptr; }
};
