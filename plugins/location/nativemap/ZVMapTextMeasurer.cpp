/*
 * Sends each measurement to the replacement function if one is set, otherwise to the text layout;
 * both paths share one static slot.
 */
#include "plugins/location/nativemap/ZVMapTextMeasurer.h"

#include <utility>

#include "platform/graphics/TextLayout.h"

CGSize ZVMapTextMeasurer::measure(const std::string& text, double fontSize, double width) {
  if (override()) return override()(text, fontSize, width);
  TextStyle style;
  style.font = UIFont::systemFontOfSize(fontSize);
  // Zero lifts the line limit, so long text wraps instead of being cut.
  style.numberOfLines = 0;
  style.lineBreakMode = NSLineBreakByWordWrapping;
  return TextLayout::sizeThatFits(text, style, {width, 0});
}

void ZVMapTextMeasurer::setMeasureForTesting(Measure measure) {
  override() = std::move(measure);
}

ZVMapTextMeasurer::Measure& ZVMapTextMeasurer::override() {
  static Measure measure;
  return measure;
}
