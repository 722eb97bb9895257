#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSDate.h"

class UIView;

// The person holding the phone, for page scripts: each line acts as the user would, on the
// main thread, through the touch screen (UITouchSimulator) and the keyboard. Lines:
//   {"tree": true, "all"?: true}            prints the windows' view trees
//   {"tap": TEXT | [X, Y]}                   {"longPress": TEXT | [X, Y], "ms"?: D}
//   {"type": TEXT}                           {"touch": [[X, Y, MS], ...]}
//   {"pinch": [X, Y], "scale": S, "ms"?: D}  {"snapshot": NAME}  the screen as PNG
//   {"select": ROW, "component"?: C}         {"date": "YYYY-MM-DDTHH:MM"} (local time)
// A line that finds nothing to act on writes a diagnostic to standard error. Times are clamped
// to 0...60 s, points and scales to finite values.
class UIUserSimulator {
 public:
  using Json = nlohmann::ordered_json;

  // Whether the line is one of these (it names one of their keys).
  static bool handles(const Json& line);
  // Why a line of these is malformed; empty when it is well formed.
  static std::string check(const Json& line);
  // Runs the loop as the gesture needs; the caller runs it until idle afterwards.
  static void perform(const Json& line);

  // {"tree": [WINDOW...]}: every window (front-most last) as nested views {"class", "frame":
  // [x, y, w, h] in screen points, "text"?, "label"?, "enabled"?, "selected"?, "children"};
  // hidden views and windows only with `all`.
  static Json tree(bool all);
  // Where `snapshot` writes its pictures; none (the line is refused) until set.
  static void setSnapshotFolder(std::string folder);
  // Where printed lines go; standard output by default.
  static void setOutput(std::function<void(const Json&)> output);

 private:
  static void select(long row, long component);
  static void date(NSDate date);
  static void snapshot(const std::string& name);
  static Json describe(const UIView& view, bool all);
};
