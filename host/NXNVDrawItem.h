#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/NSObject.h"

// One thing a native view draws, in the order the page drew them: an image (a part of it
// when a sprite is given), a rectangle, plain or rich text, or an erased rectangle. Its box is
// the page's position rectangle ("top", "left", "width", "height" in points, "px" or percent
// of the view), read again at each drawing so it follows the view's size.
//
// Rectangle fill: a CSS colour, or {"color", "radius", "borderColor", "borderWidth"}.
// Text styles: "size" (points, default 16), "color" (default black), "align" ("left",
// "center", "right"), "weight" ("bold"), "family", "overflow" ("ellipsis" puts an ellipsis
// where the box cuts the text; otherwise the text is clipped). Text is centred vertically.
class NXNVDrawItem : public NSObject {
  OBJC_CLASS(NXNVDrawItem, NSObject);

 public:
  using Json = nlohmann::ordered_json;
  enum class Kind { image, rect, text, clear, input };

  static Ref<NXNVDrawItem> image(Ref<UIImage> image, Json sprite, Json position);
  static Ref<NXNVDrawItem> rect(Json position, Json fill);
  static Ref<NXNVDrawItem> text(std::string text, bool rich, Json position, Json styles);
  static Ref<NXNVDrawItem> clear(Json position);

  Kind kind() const { return kind_; }
  const std::optional<std::string>& drawID() const { return drawID_; }
  void setDrawID(std::optional<std::string> id) { drawID_ = std::move(id); }
  const Json& position() const { return position_; }
  const Ref<UIImage>& imageSource() const { return image_; }
  const std::string& textValue() const { return text_; }
  const Json& styles() const { return styles_; }

  // Draws into `context` (in the view's bounds space) for a view of `size`.
  virtual void drawInContext(CGContextRef context, CGSize size) const;

 protected:
  void setKind(Kind kind) { kind_ = kind; }
  void setPosition(Json position) { position_ = std::move(position); }
  void setStyles(Json styles) { styles_ = std::move(styles); }

 private:
  void drawImage(CGContextRef context, CGRect box) const;
  void drawRect(CGContextRef context, CGRect box) const;
  void drawText(CGContextRef context, CGRect box) const;
  void drawClear(CGContextRef context, CGRect box) const;

  Kind kind_ = Kind::rect;
  std::optional<std::string> drawID_;
  Json position_;
  Json styles_;  // the sprite, the fill or the text styles
  Ref<UIImage> image_;
  std::string text_;
  bool rich_ = false;
};
