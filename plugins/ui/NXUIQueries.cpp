// The window plugin's queries: which windows there are and how they relate.
#include <cstdio>

#include "host/MVRAppContext.h"
#include "host/MVRStrings.h"
#include "plugins/ui/NXUI.h"

namespace {
using Json = NXUI::Json;

// Refers into the given value, which must outlive the result. Mistyped and missing names both read
// as empty, so one empty() check covers them.
const std::string& text(const Json& value) {
  static const std::string none;
  return value.is_string() ? value.get_ref<const std::string&>() : none;
}

// Accepts null, so the queries below can pass on a lookup's result unchecked and still answer with
// a null result.
std::string describe(const Ref<MVRCoreAppFrame>& frame) {
  return frame == nullptr ? NXPlugin::resultWithNull()
                          : NXPlugin::resultWithJSON(NXUI::windowDescriptor(frame));
}

// Text safe inside a single-quoted script string: the quote, the backslash, controls and
// the two line separators scripts end lines at are escaped; everything else is kept.
std::string scriptStringContent(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Compared as unsigned, since a plain char may be negative for bytes above 7F and would then
    // pass the control test below.
    const auto c = static_cast<unsigned char>(value[i]);
    // Masking the lowest bit accepts both A8 and A9 as the third byte. The length test keeps the
    // reads inside the text when it ends in the middle of a sequence.
    const bool separator = c == 0xE2 && i + 2 < value.size() &&
                           static_cast<unsigned char>(value[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(value[i + 2]) & 0xFE) == 0xA8;
    if (separator) {
      out += static_cast<unsigned char>(value[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else if (c == '\'' || c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      // The escape takes four characters and the ending zero, so a line feed becomes \x0a and fits
      // the buffer.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Frames whose view UUID has this prefix are left out of JSWindow_Sync_enumWindow; the other
// queries do not filter them.
bool isHostControl(const Ref<MVRCoreAppFrame>& frame) {
  return frame->viewUUID().starts_with("HideControl");
}
}  // namespace

NXUI::Answer NXUI::JSWindow_Sync_enumWindow(const Json&) {
  Json list = Json::array();
  // Without an application window the page receives an empty list, where
  // JSWindow_Sync_getDisplayWebview answers null.
  if (auto window = appWindow()) {
    for (const auto& frame : window->allFrames()) {
      if (!isHostControl(frame)) list.push_back(windowDescriptor(frame));
    }
  }
  return resultWithArray(list);
}

NXUI::Answer NXUI::JSWindow_Sync_getTopWebview(const Json&) {
  auto window = appWindow();
  return describe(window == nullptr ? nullptr : window->getTopWebview());
}

NXUI::Answer NXUI::JSWindow_Sync_getLaunchWebview(const Json&) {
  if (auto window = appWindow()) {
    for (const auto& frame : window->allFrames()) {
      // The first frame of kind 0 in the window's order wins; if there is none the answer is null.
      if (frame->kind() == 0) return describe(frame);
    }
  }
  return resultWithNull();
}

NXUI::Answer NXUI::JSWindow_Sync_getSecondWebview(const Json&) {
  auto context = appContext();
  return describe(context == nullptr ? nullptr : context->secondWebview());
}

NXUI::Answer NXUI::JSWindow_Sync_currentWebview(const Json& params) {
  return describe(windowOf(params));
}

// Answers with a script object literal in single quotes, not JSON, for example {'uuid':'w1',
// 'id':'main'}. Both values must pass through scriptStringContent, or a quote in a window's name
// would end the string early.
NXUI::Answer NXUI::JSWindow_Sync_getSelfWindow(const Json& params) {
  auto frame = windowOf(params);
  if (frame == nullptr) return std::nullopt;
  // A window without a name is reported with this text, so the id is not left empty.
  const std::string name = frame->viewName().empty() ? "(null)" : frame->viewName();
  return "{'uuid':'" + scriptStringContent(frame->frameID()) + "', 'id':'" +
         scriptStringContent(name) + "'}";
}

NXUI::Answer NXUI::JSWindow_Sync_getDisplayWebview(const Json&) {
  auto window = appWindow();
  if (window == nullptr) return resultWithNull();
  Json list = Json::array();
  for (const auto& frame : window->getDisplayFrames()) list.push_back(windowDescriptor(frame));
  return resultWithArray(list);
}

NXUI::Answer NXUI::JSWindow_Sync_findWindowByName(const Json& params) {
  auto window = appWindow();
  const std::string& name = text(at(at(params, 1), 0));
  // The name must be present and not empty before the lookup; otherwise the answer is null.
  if (window == nullptr || !params.is_array() || params.size() < 2 || name.empty())
    return resultWithNull();
  return describe(window->getFrameByName(name));
}

NXUI::Answer NXUI::JSWindow_Sync_opener(const Json& params) {
  auto frame = windowOf(params);
  auto window = appWindow();
  // A frame whose belongTo is 4 is answered with null even if it has an opener id.
  if (frame == nullptr || window == nullptr || frame->belongTo() == 4 || frame->opener().empty())
    return resultWithNull();
  return describe(window->getFrameByIDWithOutClosing(frame->opener()));
}

NXUI::Answer NXUI::JSWindow_Sync_opened(const Json& params) {
  auto frame = windowOf(params);
  auto window = appWindow();
  if (frame == nullptr || window == nullptr) return resultWithNull();
  // The list is already in JSON form and needs no describe step for its entries.
  return resultWithArray(window->getOpendFrameAllInfo(frame->frameID()));
}

NXUI::Answer NXUI::JSWindow_Sync_parent(const Json& params) {
  auto frame = windowOf(params);
  auto window = appWindow();
  if (frame == nullptr || window == nullptr || frame->parent().empty()) return resultWithNull();
  return describe(window->getFrameByIDWithOutClosing(frame->parent()));
}

// An unknown window and a window without children give the same empty list.
NXUI::Answer NXUI::JSWindow_Sync_children(const Json& params) {
  Json list = Json::array();
  auto frame = windowOf(params);
  if (frame == nullptr) return resultWithArray(list);
  for (const auto& view : frame->children(1)) {
    // The children are views of various kinds, and those that are not frames are skipped.
    auto child = std::dynamic_pointer_cast<MVRCoreAppFrame>(view);
    if (child == nullptr) continue;
    Json entry = Json::object();
    // The name and the frame id are left out when empty, while extras is present in each entry, as
    // an empty object if the child has no user data.
    if (!child->viewName().empty()) entry[g_mvr_string_id] = child->viewName();
    if (!child->frameID().empty()) entry[g_mvr_string_uuid] = child->frameID();
    entry[g_mvr_string_extras] = child->userData().is_object() ? child->userData() : Json::object();
    list.push_back(std::move(entry));
  }
  return resultWithArray(list);
}

NXUI::Answer NXUI::JSWindow_Sync_getUrl(const Json& params) {
  // A call that names no window gets no answer at all, while a named window that cannot be found
  // gets an empty string.
  if (!at(params, 0).is_string()) return std::nullopt;
  auto frame = windowOf(params);
  return resultWithString(frame == nullptr ? "" : frame->currenLocationHref());
}

NXUI::Answer NXUI::JSWindow_Sync_getTitle(const Json& params) {
  if (!at(params, 0).is_string()) return std::nullopt;
  auto frame = windowOf(params);
  // Unlike JSWindow_Sync_getUrl, an unknown window or an empty title gives no answer instead of an
  // empty string.
  if (frame == nullptr || frame->docTitle().empty()) return std::nullopt;
  return resultWithString(frame->docTitle());
}
