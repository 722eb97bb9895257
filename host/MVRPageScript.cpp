/*
 * Reads a script of one JSON step per line and plays it on the main queue. `load` checks each line
 * through `checkLine` and gives back no script at all if one fails, which lets `perform` read the
 * fields without testing them again. `run` copies the script into a shared `Run`; `step` then
 * takes one entry, performs it and queues the next, so other main-queue work gets its turn in
 * between. A wait step performs nothing and just decides when the chain goes on.
 */
#include "host/MVRPageScript.h"

#include <fstream>
#include <memory>

#include "host/MVRAppManifest.h"
#include "host/MVRNativeObjectLine.h"
#include "host/MVRNativePageLine.h"
#include "host/MVRPluginDispatcher.h"
#include "host/MVRScriptLine.h"
#include "host/WXSDKInstance.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/media/MPNowPlayingInfoCenter.h"
#include "platform/uikit/UIUserSimulator.h"

namespace {
bool isText(const nlohmann::ordered_json& line, const char* key) {
  return line.contains(key) && line[key].is_string();
}

bool optionalIs(const nlohmann::ordered_json& line, const char* key,
                bool (nlohmann::ordered_json::*test)() const noexcept) {
  return !line.contains(key) || (line[key].*test)();
}

// The steps left and what they need, shared by the blocks that run them one by one.
struct Run {
  std::vector<nlohmann::ordered_json> steps;
  // Index of the step to take next; it equals the size of `steps` once all have been taken.
  std::size_t next = 0;
  Ref<MVRAppContext> context;
  std::string launchFrameID;
  std::map<std::string, MVRPageScript::InputHandler> inputs;
  std::function<void()> finished;
};

void step(const std::shared_ptr<Run>& run);

std::function<void(const nlohmann::ordered_json&)>& output() {
  // Made on first use and never destroyed, so it can still be called while other static objects
  // are being torn down.
  static auto* printer = new std::function<void(const nlohmann::ordered_json&)>;
  return *printer;
}

void printNowPlaying() {
  if (output())
    output()({{"nowPlaying", MPNowPlayingInfoCenter::defaultCenter()->nowPlayingInfo()}});
}

// Even without a delay the next step goes through the queue instead of being called directly, so a
// long script does not nest its calls. The block's copy of `run` keeps the state alive between
// steps.
void continueAfter(const std::shared_ptr<Run>& run, double seconds) {
  if (seconds > 0) return dispatch_after(seconds, dispatch_get_main_queue(), [run] { step(run); });
  dispatch_async(dispatch_get_main_queue(), [run] { step(run); });
}

constexpr double kIdleWaitLimit = 5;  // seconds
// Seconds between two looks at the run loop while waiting for it to be idle.
constexpr double kIdlePollInterval = 0.01;

// Answers of work handed to background queues arrive in no fixed order; a script that needs
// one before its next step waits here until nothing is queued or running (bounded).
void continueWhenIdle(const std::shared_ptr<Run>& run, double deadline) {
  // The deadline is passed on unchanged from look to look. Once it is reached the script continues
  // even though work is still pending, so a task that never ends cannot hold it up.
  if (!NSRunLoop::main().isIdle() && RunLoopClock::now() < deadline) {
    return dispatch_after(kIdlePollInterval, dispatch_get_main_queue(),
                          [run, deadline] { continueWhenIdle(run, deadline); });
  }
  step(run);
}

// After `checkLine` a text here can only be "idle". A number is in milliseconds: 250 becomes a
// delay of 0.25 seconds, and 0 means the next turn.
void waitThen(const std::shared_ptr<Run>& run, const nlohmann::ordered_json& value) {
  if (value.is_string()) return continueWhenIdle(run, RunLoopClock::now() + kIdleWaitLimit);
  continueAfter(run, value.get<double>() / 1000.0);
}

// The first kind that matches wins, in the same order as in `checkLine`. The two must stay in
// step, or a line would be checked as one kind and performed as another.
void perform(const Run& run, const nlohmann::ordered_json& line) {
  auto& window = run.context->appWindow();
  if (UIUserSimulator::handles(line)) {
    UIUserSimulator::perform(line);
  } else if (MVRScriptLine::handles(line)) {
    MVRScriptLine::perform(line, run.context, run.launchFrameID);
  } else if (MVRNativePageLine::handles(line)) {
    MVRNativePageLine::perform(line, run.context);
  } else if (MVRNativeObjectLine::handles(line)) {
    MVRNativeObjectLine::perform(line, run.context, run.launchFrameID);
  } else if (line.contains("input")) {
    // `at` throws for an unknown kind; `load` has checked the step against the same handlers that
    // the run carries.
    run.inputs.at(line["input"].get<std::string>())(line);
  } else if (line.contains("open")) {
    auto frame = window->openFrame(line["open"], line["open"], line.value("url", ""));
    // The native page is attached before the frame is shown, and a frame that already has one
    // keeps it.
    if (line.value("nativePage", false) && frame->weexInstance() == nullptr)
      frame->setWeexInstance(WXSDKInstance::make(frame));
    window->showFrame(frame);
  } else if (line.contains("close")) {
    window->closeFrame(line["close"]);
  } else if (line.contains("nowPlaying")) {
    printNowPlaying();
  } else {
    std::string frameID = line.value("frame", run.launchFrameID);
    auto frame = window->getFrameByID(frameID);
    // A call to a frame not found opens it under that id without an address; this step does not
    // show it.
    if (frame == nullptr) frame = window->openFrame(frameID, frameID, "");
    // Captures the frame and the step by value, since a native-rendered page may run the call on
    // its own thread, after this function has returned.
    auto call = [frame, line] {
      auto arguments = line.value("args", nlohmann::ordered_json::array());
      if (line.value("sync", false)) {
        MVRPluginDispatcher::execSync(frame, line["feature"], line["action"], std::move(arguments));
      } else {
        MVRPluginDispatcher::exec(frame, line["feature"], line["action"], std::move(arguments));
      }
    };
    // A native-rendered page calls from its own script thread.
    if (auto page = frame->weexInstance()) return static_cast<void>(page->perform(call));
    call();
  }
}

void step(const std::shared_ptr<Run>& run) {
  // An empty script lands here on its first turn, so `finished` is called for it too.
  if (run->next >= run->steps.size()) {
    if (run->finished) run->finished();
    return;
  }
  const auto& line = run->steps[run->next++];
  // The wait queues the next step itself; going on to the lines below would start a second chain
  // over the same steps.
  if (line.contains("wait")) return waitThen(run, line["wait"]);
  perform(*run, line);
  continueAfter(run, 0);
}

// For text the parser has refused: if its depth is within the bound, the syntax must be at fault.
std::string unreadableReason(const std::string& text) {
  const std::size_t bound = JSONReader::maxDepth();
  if (JSONReader::depthWithin(text, bound)) return "not valid JSON";
  return "nested deeper than " + std::to_string(bound) + " levels";
}
}  // namespace

// Gives the reason a step is refused, or an empty text when it is well formed.
std::string MVRPageScript::checkLine(const Json& line,
                                     const std::map<std::string, InputHandler>& inputs) {
  if (!line.is_object()) return "a step is a JSON object";
  if (line.contains("wait")) {
    const Json& wait = line["wait"];
    // The type is tested first, so the number is read from a number alone; a negative one is
    // refused.
    return (wait.is_number() && wait.get<double>() >= 0) || wait == "idle"
               ? ""
               : "\"wait\" takes a number of milliseconds or \"idle\"";
  }
  if (UIUserSimulator::handles(line)) return UIUserSimulator::check(line);
  if (MVRScriptLine::handles(line)) return MVRScriptLine::check(line);
  if (MVRNativePageLine::handles(line)) return MVRNativePageLine::check(line);
  if (MVRNativeObjectLine::handles(line)) return MVRNativeObjectLine::check(line);
  if (line.contains("input")) {
    if (!isText(line, "input")) return "\"input\" takes a kind";
    return inputs.count(line["input"]) != 0
               ? ""
               : "unknown input \"" + line["input"].get<std::string>() + "\"";
  }
  if (line.contains("open")) {
    if (!isText(line, "open")) return "\"open\" takes a frame id";
    if (!optionalIs(line, "nativePage", &Json::is_boolean))
      return "\"nativePage\" is true or false";
    return optionalIs(line, "url", &Json::is_string) ? "" : "\"url\" is a text";
  }
  if (line.contains("close")) return isText(line, "close") ? "" : "\"close\" takes a frame id";
  if (line.contains("nowPlaying")) {
    return line["nowPlaying"].is_boolean() ? "" : "\"nowPlaying\" takes true";
  }
  // Whatever no earlier kind has claimed is taken to be a plugin call, so a step with a misspelt
  // key gets this message.
  if (!isText(line, "feature") || !isText(line, "action")) {
    return "a call names a \"feature\" and an \"action\"";
  }
  if (!optionalIs(line, "args", &Json::is_array)) return "\"args\" is an array";
  if (!optionalIs(line, "sync", &Json::is_boolean)) return "\"sync\" is true or false";
  if (!optionalIs(line, "frame", &Json::is_string)) return "\"frame\" is a frame id";
  return "";
}

// Setting an empty function turns the output off, as `printNowPlaying` tests for one.
void MVRPageScript::setOutput(std::function<void(const Json&)> printer) {
  output() = std::move(printer);
}

std::optional<MVRPageScript> MVRPageScript::load(const std::string& path,
                                                 std::map<std::string, InputHandler> inputs,
                                                 std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ":1: cannot read the page script";
    return std::nullopt;
  }
  MVRPageScript script;
  std::string text;
  // Blank lines are skipped but still counted, so the number in an error is the line's place in
  // the file: after one blank line, a bad first step is reported as ":2:". A line holding just a
  // carriage return counts as blank.
  for (std::size_t number = 1; std::getline(in, text); ++number) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json line = JSONReader::parse(text);
    std::string reason = line.is_discarded() ? unreadableReason(text) : checkLine(line, inputs);
    if (!reason.empty()) {
      error = path + ":" + std::to_string(number) + ": " + reason;
      return std::nullopt;
    }
    script.steps_.push_back(std::move(line));
  }
  // Moved after the loop, because `checkLine` needs the handlers for each line.
  script.inputs_ = std::move(inputs);
  return script;
}

// The steps and handlers are copied, so the script object may go away or be run again meanwhile.
// The first step is queued, so this returns before it is performed.
void MVRPageScript::run(const Ref<MVRAppContext>& context, const std::string& launchFrameID,
                        std::function<void()> finished) const {
  auto state =
      std::make_shared<Run>(Run{steps_, 0, context, launchFrameID, inputs_, std::move(finished)});
  continueAfter(state, 0);
}
