// Fonts as the device's UIKit names them, backed by Pango. The system font is DejaVu Sans,
// with WenQuanYi Micro Hei behind it for Chinese, Japanese and Korean text.
#pragma once

#include <memory>
#include <string>

#include "platform/objc/ClassBuilder.h"

typedef struct _PangoFontDescription PangoFontDescription;

class UIFont : public NSObject {
  OBJC_CLASS(UIFont, NSObject);

  static Ref<UIFont> systemFontOfSize(double size);
  static Ref<UIFont> boldSystemFontOfSize(double size);
  static Ref<UIFont> italicSystemFontOfSize(double size);
  // Null when no installed family has that name (case ignored), as on the device; a name
  // ending in "-Bold" or "-Italic" asks for that face of the family.
  static Ref<UIFont> fontWithName_size(const std::string& name, double size);
  // 17 points, as labels use by default.
  static double labelFontSize() { return 17; }

  std::string fontName() const { return name_; }
  std::string familyName() const { return family_; }
  // Point sizes below 1 or not finite read as 1; above 1000 as 1000.
  double pointSize() const { return size_; }
  Ref<UIFont> fontWithSize(double size);
  bool isBold() const { return bold_; }
  bool isItalic() const { return italic_; }

  // From the font's own metrics, in points.
  double ascender() const;
  double descender() const;
  double lineHeight() const;

  // Pango's description of this font (its families with the fallback, the face, the size).
  const PangoFontDescription* pangoDescription() const { return description_.get(); }
  bool isEqual(const Ref<NSObject>& other) const;

 private:
  static Ref<UIFont> make(std::string family, std::string name, double size, bool bold,
                          bool italic);
  struct Metrics {
    double ascender = 0;
    double descender = 0;
  };
  Metrics metrics() const;

  std::string family_;
  std::string name_;
  double size_ = 17;
  bool bold_ = false;
  bool italic_ = false;
  std::shared_ptr<PangoFontDescription> description_;
};
