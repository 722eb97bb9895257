/*
 * Runs a script given in a JSON line inside one frame's page and passes the answer to one
 * process-wide sink. A line goes through handles(), then check(), then perform(), which finds the
 * frame and gives the script to its native-rendered page or, failing that, its web engine. Both
 * routes end in the same callback, so answers look alike.
 */
#include "host/MVRScriptLine.h"

#include <cstdio>

#include "host/MVRAppWindow.h"
#include "host/MVRCoreAppFrame.h"
#include "host/WXSDKInstance.h"

namespace {
std::function<void(const nlohmann::ordered_json&)>& output() {
  // Allocated once and never freed, so an answer arriving while statics are being destroyed still
  // finds a live object.
  static auto* sink = new std::function<void(const nlohmann::ordered_json&)>;
  return *sink;
}

Ref<MVRCoreAppFrame> frameNamed(const Ref<MVRAppContext>& context, const std::string& frameID) {
  auto frame = context == nullptr ? nullptr : context->appWindow()->getFrameByID(frameID);
  if (frame == nullptr || frame->isClosed()) {
    std::fprintf(stderr, "orvo-app: no frame \"%s\" to run script in\n", frameID.c_str());
    return nullptr;
  }
  return frame;
}
}  // namespace

bool MVRScriptLine::handles(const Json& line) {
  return line.is_object() && line.contains("js");
}

// Needs a line that handles() accepted: indexing a const JSON object by a missing key is
// undefined.
std::string MVRScriptLine::check(const Json& line) {
  if (!line["js"].is_string()) return "\"js\" takes the script's text";
  if (line.contains("frame") && !line["frame"].is_string()) return "\"frame\" is a frame id";
  return "";
}

void MVRScriptLine::perform(const Json& line, const Ref<MVRAppContext>& context,
                            const std::string& launchFrameID) {
  const std::string frameID =
      line.contains("frame") ? line["frame"].get<std::string>() : launchFrameID;
  auto frame = frameNamed(context, frameID);
  if (frame == nullptr) return;
  // Owns its copy of frameID, because the answer may come after perform() has returned.
  auto print = [frameID](const std::optional<Json>& value,
                         const std::optional<std::string>& error) {
    if (!output()) return;
    if (error) return output()(Json{{"frame", frameID}, {"jsError", *error}});
    // An answer with neither value nor error prints null.
    output()(Json{{"frame", frameID}, {"js", value.value_or(nullptr)}});
  };
  if (auto page = frame->weexInstance())
    return page->runScript(line["js"].get<std::string>(), std::move(print));
  frame->webEngine()->runPageScript(line["js"].get<std::string>(), std::move(print));
}

void MVRScriptLine::crashWebContent(const Json& line, const Ref<MVRAppContext>& context) {
  auto found = line.find("frame");
  if (found == line.end() || !found->is_string()) {
    std::fprintf(stderr, "orvo-app: \"webContentCrash\" names no frame\n");
    return;
  }
  if (auto frame = frameNamed(context, found->get<std::string>())) {
    frame->webEngine()->webContentProcessDidTerminate();
  }
}

void MVRScriptLine::setOutput(std::function<void(const Json&)> output) {
  ::output() = std::move(output);
}
