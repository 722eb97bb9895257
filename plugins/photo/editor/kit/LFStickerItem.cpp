/*
 * Builds the two kinds of sticker item: a text item leaves the picture null, which is what isText
 * checks, and becomes white when no colour is given.
 */
#include "plugins/photo/editor/kit/LFStickerItem.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(LFStickerItem) {}

Ref<LFStickerItem> LFStickerItem::itemWithImage(Ref<UIImage> image) {
  auto item = objc_new<LFStickerItem>();
  item->image = std::move(image);
  return item;
}

Ref<LFStickerItem> LFStickerItem::itemWithText(std::string text, Ref<UIColor> color) {
  auto item = objc_new<LFStickerItem>();
  item->text = std::move(text);
  item->textColor = color != nullptr ? std::move(color) : UIColor::whiteColor();
  return item;
}
