/*
 * Turns one JSON line into what a user would do: handles recognises the line by its keys, check
 * explains a malformed one, and perform checks it again and runs the matching action. An aim given
 * as text is looked up among the visible views, front to back, and becomes a screen point for
 * UITouchSimulator. Typing goes to a responder as Objective-C messages, while pickers are asked
 * directly to act as if the user had turned them. The output sink and the snapshot folder are
 * shared state behind two accessor functions, and an action that finds no target reports it
 * through diagnose.
 */
#include "platform/uikit/UIUserSimulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/foundation/NumberCast.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDatePicker.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UITextEditing.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIViewRenderer.h"
#include "platform/uikit/UIWindow.h"

namespace {
using Json = UIUserSimulator::Json;

constexpr const char* kKeys[] = {"tree",  "tap",      "longPress", "type", "touch",
                                 "pinch", "snapshot", "select",    "date"};
constexpr double kMaximumSeconds = 60;

std::function<void(const Json&)>& output() {
  static std::function<void(const Json&)> sink = [](const Json& line) {
    // An indent of -1 keeps the JSON on one line. The replace handler substitutes invalid UTF-8 in
    // a view's text, where the default one would throw. The flush lets a reading process see each
    // line at once.
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
  };
  return sink;
}

std::string& snapshotFolder() {
  static std::string folder;
  return folder;
}

// A snapshot's name becomes a file in the snapshot folder: a plain name, never a path.
bool isPlainName(const Json& value) {
  // get_ref throws on a value of another type, so the type is tested first.
  if (!value.is_string()) return false;
  const auto& name = value.get_ref<const std::string&>();
  // The name is joined to the folder with a slash: a slash or ".." in it would lead elsewhere, and
  // a NUL would end the C path early.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void diagnose(const std::string& message) {
  std::fprintf(stderr, "orvo-app: %s\n", message.c_str());
}

bool isPoint(const Json& value) {
  return value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number();
}

// The caller has checked that the first two elements are numbers. A third one is ignored, so an
// [X, Y, MS] step can be passed as it is.
CGPoint pointOf(const Json& value) {
  return {nx_numberAs<double>(value[0]), nx_numberAs<double>(value[1])};
}

// Milliseconds from the page, as clock seconds within 0...60.
double secondsOf(const Json& line, const char* key, double fallbackMs) {
  const double ms =
      line.contains(key) && line[key].is_number() ? nx_numberAs<double>(line[key]) : fallbackMs;
  // 1500 ms gives 1.5 s, 90000 ms gives 60 s and -5 ms gives 0.
  return std::isfinite(ms) ? std::clamp(ms / 1000, 0.0, kMaximumSeconds) : 0;
}

std::string textOf(const UIView& view) {
  if (auto* label = dynamic_cast<const UILabel*>(&view)) return label->text();
  if (auto* button = dynamic_cast<const UIButton*>(&view)) return button->currentTitle();
  if (auto* field = dynamic_cast<const UITextField*>(&view)) return field->text();
  if (auto* text = dynamic_cast<const UITextView*>(&view)) return text->text();
  return "";
}

bool shows(const UIView& view) {
  // The same limits as UIView's hit test, which passes over hidden views and those with an alpha
  // below 0.01.
  return !view.isHidden() && view.alpha() >= 0.01;
}

// Every view a person could see, back to front (a later view is in front).
void collect(const Ref<UIView>& view, std::vector<Ref<UIView>>& out) {
  // A hidden view takes its whole subtree with it, whatever its children's own flags say.
  if (!shows(*view)) return;
  // The parent goes in before its children, so a walk from the end of the list meets a child
  // before the view that holds it.
  out.push_back(view);
  for (const Ref<UIView>& child : view->subviews()) collect(child, out);
}

std::vector<Ref<UIView>> visibleViews() {
  std::vector<Ref<UIView>> out;
  for (const Ref<UIWindow>& window : UIApplication::sharedApplication()->windows()) {
    collect(window, out);
  }
  return out;
}

// Not inside a disabled control (a button's title label is as disabled as the button).
bool enabled(const Ref<UIView>& view) {
  for (Ref<UIView> each = view; each != nullptr; each = each->superview()) {
    auto* control = dynamic_cast<const UIControl*>(each.get());
    if (control != nullptr && !control->isEnabled()) return false;
  }
  return true;
}

// The front-most visible view of a class, or null.
template <class T>
Ref<T> frontMost() {
  std::vector<Ref<UIView>> views = visibleViews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    // The cast also accepts subclasses of T.
    if (auto view = std::dynamic_pointer_cast<T>(*it)) return view;
  }
  return nullptr;
}

// "YYYY-MM-DDTHH:MM" in local time, as a person sets the wheels.
std::optional<NSDate> localMinute(const Json& value) {
  // sscanf would accept short fields and ignore trailing text; the fixed length turns away
  // "2024-1-2T3:4", which has 12 characters.
  if (!value.is_string() || value.get_ref<const std::string&>().size() != 16) return std::nullopt;
  std::tm parts{};
  char separators[4] = {};
  const int read =
      std::sscanf(value.get_ref<const std::string&>().c_str(), "%4d%c%2d%c%2d%c%2d%c%2d",
                  &parts.tm_year, &separators[0], &parts.tm_mon, &separators[1], &parts.tm_mday,
                  &separators[2], &parts.tm_hour, &separators[3], &parts.tm_min);
  // Nine conversions are five numbers and four separators: "2024-05-06T07:08" yields 2024, 5, 6,
  // 7, 8 and "--T:". The ranges are tested before the shift to tm's own counting.
  if (read != 9 || std::string(separators, 4) != "--T:" || parts.tm_mon < 1 || parts.tm_mon > 12 ||
      parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
      parts.tm_year < 1) {
    return std::nullopt;
  }
  // A std::tm counts years from 1900 and months from 0. The -1 below leaves it to mktime to find
  // out whether daylight saving time holds on that date.
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  parts.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&parts);
  // mktime answers -1 when it cannot represent the time.
  if (seconds == -1) return std::nullopt;
  return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(seconds));
}

// The front-most visible, enabled view whose text or label is `text`.
Ref<UIView> viewShowing(const std::string& text) {
  std::vector<Ref<UIView>> views = visibleViews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    const UIView& view = **it;
    // A disabled match does not end the search: an enabled view further back with the same text
    // can still be found.
    if (!enabled(*it)) continue;
    // The whole text must be equal, case included. A button's title label lies in front of the
    // button and may match first; its middle serves as the aim just as well.
    if (textOf(view) == text || view.accessibilityLabel() == text) return *it;
  }
  return nullptr;
}

// The screen point a line aims at, or nothing (after a diagnostic).
std::optional<CGPoint> target(const Json& line, const char* key) {
  // The key must be present and hold a text or a point, as check has made sure: the const
  // operator[] does not handle a missing key.
  const Json& aim = line[key];
  if (isPoint(aim)) return pointOf(aim);
  Ref<UIView> view = viewShowing(aim.get<std::string>());
  if (view == nullptr) {
    diagnose(std::string(key) + ": nothing shows \"" + aim.get<std::string>() + "\"");
    return std::nullopt;
  }
  // The middle is taken in the view's own space and then converted, so it stays the middle when
  // the view or a superview is turned or scaled.
  const CGRect b = view->bounds();
  return view->convertToScreen({CGRectGetMidX(b), CGRectGetMidY(b)});
}

// The front-most alert's first text field, else the first responder.
Ref<UIResponder> keyboardTarget() {
  std::vector<Ref<UIView>> views = visibleViews();
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    auto alert = std::dynamic_pointer_cast<UIAlertController>((*it)->viewController());
    if (alert == nullptr) continue;
    // A front alert without fields ends the search, so typing does not reach the fields of an
    // alert behind it.
    if (alert->textFields().empty()) break;
    return alert->textFields().front();
  }
  return UIResponder::firstResponder();
}

void type(const std::string& text) {
  Ref<UIResponder> responder = keyboardTarget();
  // The responder has to accept the focus before it gets any characters; a refusal is reported
  // like a missing target.
  if (responder == nullptr || !responder->becomeFirstResponder()) {
    diagnose("type: nothing takes typing");
    return;
  }
  SEL insert = sel_registerName("insertText:");
  SEL remove = sel_registerName("deleteBackward");
  // The responder was chosen once, so the whole text goes to it even if a handler moves the focus
  // midway. A backspace deletes: "ab\bc" leaves "ac" in an empty field.
  for (const std::string& character : UITextEditing::characters(text)) {
    if (character == "\b") {
      objc_msgSend(responder, remove);
    } else {
      objc_msgSend(responder, insert, character);
    }
  }
}

void touch(const Json& points) {
  std::vector<UITouchSimulator::Step> steps;
  for (const Json& point : points) {
    // The third number is the time from the start of the gesture: [[10, 10, 0], [10, 200, 500]]
    // goes down at once, then moves and lifts half a second later.
    const double ms = nx_numberAs<double>(point[2]);
    steps.push_back(
        {pointOf(point), std::isfinite(ms) ? std::clamp(ms / 1000, 0.0, kMaximumSeconds) : 0.0});
  }
  // drag also answers false for an empty list, but check has refused that, which leaves the
  // missing window as the reason.
  if (!UITouchSimulator::drag(steps)) diagnose("touch: no window under the first point");
}

bool isAim(const Json& value) {
  return value.is_string() || isPoint(value);
}
}  // namespace

bool UIUserSimulator::handles(const Json& line) {
  return line.is_object() &&
         std::ranges::any_of(kKeys, [&](const char* key) { return line.contains(key); });
}

// Each branch returns, so the first key found in this order decides which rule applies. Keys that
// the rule does not name are let through.
std::string UIUserSimulator::check(const Json& line) {
  auto optionalNumber = [&](const char* key) {
    return !line.contains(key) || line[key].is_number();
  };
  if (line.contains("tree")) {
    return line["tree"].is_boolean() && (!line.contains("all") || line["all"].is_boolean())
               ? ""
               : "\"tree\" and \"all\" are true or false";
  }
  if (line.contains("tap")) {
    // The integer test guards the comparisons and also turns away 2.0, which JSON holds as a
    // floating-point number.
    const bool count = !line.contains("count") || (line["count"].is_number_integer() &&
                                                   line["count"] >= 1 && line["count"] <= 10);
    return isAim(line["tap"]) && count ? ""
                                       : "\"tap\" takes a text or [X, Y], and \"count\" 1 to 10";
  }
  if (line.contains("longPress")) {
    return isAim(line["longPress"]) && optionalNumber("ms")
               ? ""
               : "\"longPress\" takes a text or [X, Y], and \"ms\" a number";
  }
  if (line.contains("type")) return line["type"].is_string() ? "" : "\"type\" takes a text";
  if (line.contains("touch")) {
    const Json& points = line["touch"];
    const bool good =
        points.is_array() && !points.empty() && std::ranges::all_of(points, [](const Json& p) {
          return p.is_array() && p.size() == 3 && p[0].is_number() && p[1].is_number() &&
                 p[2].is_number();
        });
    return good ? "" : "\"touch\" takes [[X, Y, MS], ...]";
  }
  if (line.contains("pinch")) {
    return isPoint(line["pinch"]) && line.contains("scale") && line["scale"].is_number() &&
                   optionalNumber("ms")
               ? ""
               : "\"pinch\" takes [X, Y], \"scale\" a number and \"ms\" a number";
  }
  if (line.contains("select")) {
    // Only the types are judged here; whether a picker has that row and wheel is found out when
    // the line is performed.
    return line["select"].is_number_integer() &&
                   (!line.contains("component") || line["component"].is_number_integer())
               ? ""
               : "\"select\" takes a row number, and \"component\" a wheel number";
  }
  if (line.contains("date")) {
    // The text is parsed in full, so an impossible hour such as 24 is refused here too.
    return localMinute(line["date"]) ? "" : "\"date\" takes \"YYYY-MM-DDTHH:MM\"";
  }
  if (line.contains("snapshot")) {
    return isPlainName(line["snapshot"]) ? "" : "\"snapshot\" takes a plain file name";
  }
  return "not a user line";
}

void UIUserSimulator::perform(const Json& line) {
  // A malformed line does nothing and prints nothing; its reason comes from calling check.
  if (!check(line).empty()) return;
  if (line.contains("tree")) {
    output()(tree(line.value("all", false)));
  } else if (line.contains("tap")) {
    // Taps of a count follow one another within the double-tap interval, as one gesture.
    const long count = nx_numberAs<long>(line.value("count", Json(1)));
    // The aim is resolved once, so the later taps land on the same point even if the first one
    // moves or removes the view.
    if (auto point = target(line, "tap")) {
      // Each tap goes down right after the last one lifts, so a count of 3 normally produces tap
      // counts 1, 2 and 3.
      for (long i = 0; i < count; ++i) {
        if (!UITouchSimulator::tap(*point)) {
          diagnose("tap: no window there");
          break;
        }
      }
    }
  } else if (line.contains("longPress")) {
    auto point = target(line, "longPress");
    // Without a point, target has already written its diagnostic, so none is added here.
    if (point && !UITouchSimulator::longPress(*point, secondsOf(line, "ms", 1000))) {
      diagnose("longPress: no window there");
    }
  } else if (line.contains("type")) {
    type(line["type"].get<std::string>());
  } else if (line.contains("touch")) {
    touch(line["touch"]);
  } else if (line.contains("select")) {
    select(nx_numberAs<long>(line["select"]), nx_numberAs<long>(line.value("component", Json(0))));
  } else if (line.contains("date")) {
    // check has parsed this same text, so the optional holds a date.
    date(*localMinute(line["date"]));
  } else if (line.contains("snapshot")) {
    snapshot(line["snapshot"].get<std::string>());
  } else if (line.contains("pinch")) {
    const double scale = nx_numberAs<double>(line["scale"]);
    // Written as !(scale > 0) so that NaN is refused too. The clamp keeps the fingers, 100 points
    // apart at first, between 1 and 10000 points apart at the end.
    if (!(scale > 0) || !std::isfinite(scale) ||
        !UITouchSimulator::pinch(pointOf(line["pinch"]), std::clamp(scale, 0.01, 100.0),
                                 secondsOf(line, "ms", 300))) {
      diagnose("pinch: no window there, or a scale that is not positive");
    }
  }
}

Json UIUserSimulator::describe(const UIView& view, bool all) {
  Json node = Json::object();
  node["class"] = class_getName(view.isa());
  // In the window's space, then placed where the window is on the screen.
  const CGRect inWindow = view.convertRect_toView(view.bounds(), nullptr);
  Ref<UIWindow> window = view.window();
  // A view outside any window keeps the coordinates of its topmost superview.
  const CGPoint origin = window ? window->convertToScreen(inWindow.origin) : inWindow.origin;
  const CGRect box{origin, inWindow.size};
  node["frame"] = {box.origin.x, box.origin.y, box.size.width, box.size.height};
  if (std::string text = textOf(view); !text.empty()) node["text"] = text;
  if (!view.accessibilityLabel().empty()) node["label"] = view.accessibilityLabel();
  if (auto* control = dynamic_cast<const UIControl*>(&view)) {
    node["enabled"] = control->isEnabled();
    node["selected"] = control->isSelected();
  }
  // Present even when it stays empty, so a reader can walk the tree without testing for the key.
  node["children"] = Json::array();
  for (const Ref<UIView>& child : view.subviews()) {
    // Without `all`, a hidden child is left out together with everything below it.
    if (all || shows(*child)) node["children"].push_back(describe(*child, all));
  }
  return node;
}

Json UIUserSimulator::tree(bool all) {
  Json windows = Json::array();
  for (const Ref<UIWindow>& window : UIApplication::sharedApplication()->windows()) {
    if (all || shows(*window)) windows.push_back(describe(*window, all));
  }
  // The JSON library reads a list of pairs that begin with strings as an object, so this gives
  // {"tree": [...]}.
  return {{"tree", windows}};
}

void UIUserSimulator::select(long row, long component) {
  Ref<UIPickerView> picker = frontMost<UIPickerView>();
  // The picker itself judges the row and the wheel, and answers false for those it refuses.
  if (picker == nullptr || !picker->selectRowAsUser_inComponent(row, component)) {
    diagnose("select: no picker with that row");
  }
}

void UIUserSimulator::date(NSDate date) {
  Ref<UIDatePicker> picker = frontMost<UIDatePicker>();
  if (picker == nullptr) {
    diagnose("date: no date picker");
    return;
  }
  picker->pickDateAsUser(date);
}

void UIUserSimulator::snapshot(const std::string& name) {
  // The folder is tested first: without one, the joined path would start at the file system's
  // root.
  if (snapshotFolder().empty() || !UIViewRenderer::writeScreenPNG(snapshotFolder() + "/" + name)) {
    diagnose("snapshot: cannot write " + name);
  }
}

void UIUserSimulator::setSnapshotFolder(std::string folder) {
  snapshotFolder() = std::move(folder);
}

void UIUserSimulator::setOutput(std::function<void(const Json&)> sink) {
  // The sink must be callable, since printing a tree calls it without a test and an empty
  // std::function throws.
  output() = std::move(sink);
}
