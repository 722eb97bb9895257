// How marker labels and callouts measure their text: the system font of a size, wrapped
// within a width, with unlimited height. Pango lays it out; tests put fixed metrics in its
// place so that sizes do not depend on the installed fonts. Main thread.
#pragma once

#include <functional>
#include <string>

#include "platform/graphics/CGGeometry.h"

class ZVMapTextMeasurer {
 public:
  using Measure = std::function<CGSize(const std::string& text, double fontSize, double width)>;

  static CGSize measure(const std::string& text, double fontSize, double width);
  // An empty function puts Pango back.
  static void setMeasureForTesting(Measure measure);

 private:
  static Measure& override();
};
