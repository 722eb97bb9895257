#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/graphics/UIImage.h"
#include "platform/objc/ClassBuilder.h"

// What a marker's bubble shows: a text, a small icon (a system path) and a whole picture in
// place of the drawn bubble. A missing text or icon is no value, not an empty one.
class NXMapBubble : public NSObject {
  OBJC_CLASS(NXMapBubble, NSObject);
  using Json = nlohmann::ordered_json;

  // Null unless a dictionary; "label" and "icon" are taken when texts.
  static Ref<NXMapBubble> bubbleWithJSON(const Json& object);

  const std::optional<std::string>& label() const { return label_; }
  void setLabel(std::optional<std::string> label) { label_ = std::move(label); }
  const std::optional<std::string>& icon() const { return icon_; }
  void setIcon(std::optional<std::string> icon) { icon_ = std::move(icon); }
  const Ref<UIImage>& contentImage() const { return contentImage_; }
  void setContentImage(Ref<UIImage> image) { contentImage_ = std::move(image); }
  // Whether opening the bubble would show anything.
  bool hasContents() const { return label_ || icon_ || contentImage_ != nullptr; }

 private:
  std::optional<std::string> label_;
  std::optional<std::string> icon_;
  Ref<UIImage> contentImage_;
};
