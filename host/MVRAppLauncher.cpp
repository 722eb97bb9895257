/*
 * Runs an application folder given on the command line. prepare() turns its manifest into device
 * settings, engine settings and the current application context, and loads the page script;
 * start() connects the outputs, opens the launch frame and runs that script. Both share one Launch
 * record, so prepare() has to come first: start() returns at once when there is no context or
 * script. Script lines reach the simulated device through the handlers of inputs(). Standard
 * output carries the JSON lines, while diagnostics go to standard error.
 */
#include "host/MVRAppLauncher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "host/MVRAppManifest.h"
#include "host/MVRCore.h"
#include "host/MVRScriptLine.h"
#include "host/NXPluginParamHelper.h"
#include "host/WXSDKEngine.h"
#include "platform/foundation/DeviceNetwork.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NumberCast.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/location/CLDevicePosition.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/MPRemoteCommandCenter.h"
#include "platform/media/MicrophoneSource.h"
#include "platform/objc/NSString.h"
#include "platform/payments/AlipaySDK.h"
#include "platform/payments/WXApi.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/ATTrackingManager.h"
#include "platform/uikit/UIAccelerometer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIUserSimulator.h"

int _orvoArgc = 0;
char** _orvoArgv = nullptr;

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {
constexpr double kIdleWaitLimit = 5;  // seconds after the last step
constexpr double kIdlePollInterval = 0.01;
// The exit status for input the launcher cannot use: a bad command line, manifest or script.
constexpr int kMalformed = 2;

// What prepare() leaves for start(). The script stays empty until it has loaded, and start() tests
// for that.
struct Launch {
  std::string appFolder;
  std::string sandbox;
  MVRAppManifest manifest;
  std::optional<MVRPageScript> script;
};

Launch& launch() {
  // Allocated once and never freed, so no static destructor takes it away from callbacks that
  // might still run while the process exits.
  static auto* state = new Launch;
  return *state;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "orvo-app: %s\n", message.c_str());
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers, so the engine, which may be half set up here, is
  // not torn down. It need not flush streams either, hence the flush before it.
  std::_Exit(kMalformed);
}

void readArguments(Launch& state) {
  for (int i = 1; i < _orvoArgc; ++i) {
    std::string argument = _orvoArgv[i];
    // A final "--sandbox" without a value fails this test, is refused as a folder name because of
    // its dashes, and so ends in the usage message. When the option is repeated, the last value
    // wins.
    if (argument == "--sandbox" && i + 1 < _orvoArgc) {
      state.sandbox = _orvoArgv[++i];
    } else if (state.appFolder.empty() && !argument.starts_with("--")) {
      // Only the first plain argument is taken as the folder; a second one ends in the usage
      // message.
      state.appFolder = argument;
    } else {
      fail("usage: orvo-app [--sandbox DIR] APP_DIR");
    }
  }
  if (state.appFolder.empty()) fail("usage: orvo-app [--sandbox DIR] APP_DIR");
}

// An application folder may bring the simulated phone's data (APP_DIR/device/...: contacts,
// photos, files): each file the sandbox root's device folder does not hold yet is copied in,
// so the device's own state (a contacts store written by an earlier run) is never replaced.
void seedDeviceFolder(const std::string& appFolder, const std::string& sandbox) {
  std::error_code error;
  const fs::path source = fs::path(appFolder) / "device";
  if (!fs::is_directory(source, error)) return;
  fs::create_directories(fs::path(sandbox) / "device", error);
  // A failed copy is reported but does not stop the launch; the application then runs with
  // whatever device data is in place.
  fs::copy(source, fs::path(sandbox) / "device",
           fs::copy_options::recursive | fs::copy_options::skip_existing, error);
  if (error)
    std::fprintf(stderr, "orvo-app: device data not copied: %s\n", error.message().c_str());
}

std::string defaultSandbox(const std::string& appID) {
  const char* home = std::getenv("HOME");
  // Each id gets a sandbox of its own: "demo" with HOME=/home/u uses /home/u/.orvo/sandbox/demo,
  // and without HOME /tmp/.orvo/sandbox/demo.
  return (fs::path(home != nullptr ? home : "/tmp") / ".orvo" / "sandbox" / appID).string();
}

void print(const Json& line) {
  // The indent of -1 keeps the value on one line, which the line-by-line output depends on.
  // `replace` turns invalid UTF-8 into the replacement character where dump would otherwise throw,
  // and the flush lets a reader on a pipe see each line at once.
  std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
}

void printDelivery(const Ref<MVRCoreAppFrame>& frame, const Json& entry) {
  // Json keeps insertion order, so "frame" is printed first and the entry's own keys follow in
  // their order.
  Json line{{"frame", frame->frameID()}};
  for (const auto& [key, value] : entry.items()) line[key] = value;
  print(line);
}

// The line printDelivery would make of a streamed answer, written from its pieces as they are:
// its text, megabytes long for a large download, is neither parsed nor written again.
void printStreamedDelivery(const Ref<MVRCoreAppFrame>& frame, const std::string& callbackId,
                           std::string_view shared, std::string_view tail) {
  // The two ids are still written as JSON texts, so quotes and control characters in them are
  // escaped.
  const auto text = [](const std::string& value) {
    return Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  std::cout << R"({"frame":)" << text(frame->frameID()) << R"(,"callbackId":)" << text(callbackId)
            << R"(,"result":)";
  // The two pieces are joined without a separator and must form one JSON value together: `{"a":1`
  // and `}` give "result":{"a":1}. write() takes explicit lengths because a string_view need not
  // end in a null character.
  std::cout.write(shared.data(), static_cast<std::streamsize>(shared.size()));
  std::cout.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  std::cout << "}\n" << std::flush;
}

// A download's chunk states are megabytes each: through the default 64 KiB pipe every one
// takes hundreds of hand-overs between this process and its reader. A larger pipe moves the
// same bytes in fewer wake-ups; where stdout is no pipe, or the size is refused, nothing
// changes.
void widenOutputPipe() {
  constexpr int kPipeBytes = 1 << 20;
  // On something that is not a pipe the query returns -1, which is below the limit, so the resize
  // is tried, fails too and its result is ignored. A pipe that already holds 1 MiB or more is left
  // as it is.
  if (::fcntl(STDOUT_FILENO, F_GETPIPE_SZ) < kPipeBytes)
    ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeBytes);
}

// Waits for the queues to drain (bounded), then ends the application through its life cycle.
void terminateWhenIdle(double deadline) {
  if (!NSRunLoop::main().isIdle() && RunLoopClock::now() < deadline) {
    // Polls by posting itself again instead of sleeping, because the main queue has to stay free
    // to run the very work being waited for. The deadline is an absolute time handed on unchanged,
    // so polling does not extend it.
    dispatch_after(kIdlePollInterval, dispatch_get_main_queue(),
                   [deadline] { terminateWhenIdle(deadline); });
    return;
  }
  UIApplication::sharedApplication()->terminate();
}

// Script lines may leave out fields: number() passes 0 as the fallback and flag() passes false, so
// {"input":"proximity"} without "near" means not near.
double number(const Json& line, const char* key) {
  return NXPluginParamHelper::getFloatValueInDict_forKey_defalut(line, key, 0);
}

bool flag(const Json& line, const char* key) {
  return NXPluginParamHelper::getBoolValueInDict_forKey_defalut(line, key, false);
}

Ref<NSObject> text(const Json& line, const char* key) {
  return NSString::make(NXPluginParamHelper::getStringValueInDict_forKey(line, key));
}

// A payment application answers the order or request it was handed.
void answerPayment(const Json& line) {
  const std::string channel = NXPluginParamHelper::getStringValueInDict_forKey(line, "channel");
  const Json result = NXPluginParamHelper::getJSONValueInDict_forKey(line, "result");
  // Stays false for an unknown channel as well as for a known one with nothing pending, so both
  // end in the same message.
  bool answered = false;
  if (channel == "alipay") answered = AlipaySDK::defaultService()->answerPendingOrder(result);
  if (channel == "wechat") answered = WXApi::answerPendingRequest(result);
  if (!answered) std::fprintf(stderr, "orvo-app: no payment waits in \"%s\"\n", channel.c_str());
}

// A hardware key pressed on the phone: the back key, or a volume key moving the output volume
// by one of its sixteen steps.
void pressKey(const Json& line) {
  const std::string key = NXPluginParamHelper::getStringValueInDict_forKey(line, "key");
  if (key == "volumeUp" || key == "volumeDown") {
    const Ref<AVAudioSession> session = AVAudioSession::sharedInstance();
    const float step = key == "volumeUp" ? 1.0F / 16 : -1.0F / 16;
    // One step is 0.0625, so a volume of 0.5 goes to 0.5625 or 0.4375.
    session->simulateOutputVolume(session->outputVolume() + step);
    return;
  }
  // Looked up after the volume keys, which therefore work without an application. The back key
  // needs one, and without it is reported like an unknown key.
  auto context = MVRCore::Instance()->currentApp();
  if (key != "back" || context == nullptr) {
    std::fprintf(stderr, "orvo-app: no key \"%s\"\n", key.c_str());
    return;
  }
  context->appWindow()->handleBackKey();
}

// The device's "screen": {"brightness": 0...1}, the screen's brightness at launch.
void applyScreenBrightness(const Json& device) {
  // Every level is optional: a missing or wrongly typed part leaves the screen's brightness
  // untouched.
  if (!device.is_object()) return;
  const auto screen = device.find("screen");
  if (screen == device.end() || !screen->is_object()) return;
  const auto brightness = screen->find("brightness");
  if (brightness != screen->end() && brightness->is_number()) {
    UIScreen::mainScreen()->setBrightness(brightness->get<double>());
  }
}
}  // namespace

// The map's keys are the KIND names of the script, and each handler receives the whole script line
// and picks its own fields from it. prepare() builds this map before the application context
// exists, so the handlers look up the application and the device objects when they run; capturing
// them here would be too early.
std::map<std::string, MVRPageScript::InputHandler> MVRAppLauncher::inputs() {
  auto app = [] { return UIApplication::sharedApplication(); };
  return {
      {"accelerometer",
       [](const Json& line) {
         UIAccelerometer::sharedAccelerometer()->injectSample(number(line, "x"), number(line, "y"),
                                                              number(line, "z"));
       }},
      {"proximity",
       [](const Json& line) {
         UIDevice::currentDevice()->injectProximityState(flag(line, "near"));
       }},
      {"rotate",
       [app](const Json& line) {
         // Script numbers arrive as double. They go through nx_saturate because a plain cast is
         // undefined for a value that long cannot hold; the codes and reasons below do the same.
         app()->simulateRotation(nx_saturate<long>(number(line, "orientation")));
       }},
      {"becomeActive", [app](const Json&) { app()->simulateBecomeActive(); }},
      {"resignActive", [app](const Json&) { app()->simulateResignActive(); }},
      {"background", [app](const Json&) { app()->simulateEnterBackground(); }},
      {"foreground", [app](const Json&) { app()->simulateEnterForeground(); }},
      {"memoryWarning", [app](const Json&) { app()->simulateMemoryWarning(); }},
      {"openURL", [app](const Json& line) { app()->simulateOpenURL(text(line, "url"), nullptr); }},
      {"shortcut",
       [app](const Json& line) { app()->simulateShortcutItem(text(line, "type"), nullptr); }},
      {"userActivity",
       [app](const Json& line) {
         app()->simulateContinueUserActivity(text(line, "url"), nullptr);
       }},
      {"trackingAnswer", [](const Json&) { ATTrackingManager::answerPendingRequests(); }},
      {"payment", answerPayment},
      {"location", [](const Json& line) { CLDevicePosition::current().injectLocation(line); }},
      {"locationError",
       [](const Json& line) {
         CLDevicePosition::current().injectError(nx_saturate<long>(number(line, "code")));
       }},
      {"heading",
       [](const Json& line) {
         CLDevicePosition::current().injectHeading(number(line, "trueHeading"));
       }},
      {"network",
       [](const Json& line) {
         DeviceNetwork::setType(NXPluginParamHelper::getStringValueInDict_forKey(line, "type"));
       }},
      {"key", pressKey},
      {"webContentCrash",
       [](const Json& line) {
         // The current application is fetched at the time of the crash line, and may be null if
         // none is set.
         MVRScriptLine::crashWebContent(line, MVRCore::Instance()->currentApp());
       }},
      {"audioInterruption",
       [](const Json& line) {
         AVAudioSession::sharedInstance()->simulateInterruption(flag(line, "began"));
       }},
      {"routeChange",
       [](const Json& line) {
         AVAudioSession::sharedInstance()->simulateRouteChange(
             nx_saturate<long>(number(line, "reason")));
       }},
      {"remoteCommand",
       [](const Json& line) {
         const std::string command =
             NXPluginParamHelper::getStringValueInDict_forKey(line, "command");
         if (!MPRemoteCommandCenter::sharedCommandCenter()->simulateCommand(command)) {
           std::fprintf(stderr, "orvo-app: no remote command \"%s\"\n", command.c_str());
         }
       }},
  };
}

bool MVRAppLauncher::prepare(MVRCore& core) {
  // Having no arguments is not an error: the engine goes on without an application, and start()
  // later finds no script.
  if (_orvoArgc <= 0 || _orvoArgv == nullptr) return true;
  Launch& state = launch();
  readArguments(state);
  std::string error;
  auto manifest = MVRAppManifest::load(state.appFolder, error);
  if (!manifest) fail(error);
  // Kept because start() needs the id and the launch page after this local copy is gone.
  state.manifest = *manifest;
  // The settings bound the page script's lines, so they come first.
  core.setSettings(MVRCoreSettings::make(manifest->settings));
  state.script =
      MVRPageScript::load((fs::path(state.appFolder) / manifest->launch).string(), inputs(), error);
  if (!state.script) fail(error);
  UIDeviceSettings::current().applyJSON(manifest->device);
  DevicePermissions::current().applyJSON(manifest->device);
  CLDevicePosition::current().applyJSON(manifest->device);
  AVAudioSession::sharedInstance()->applyJSON(manifest->device);
  // The default folder depends on the manifest's id, so it can be chosen only now. The home
  // directory and the device folder follow at once, since the photo library and the microphone
  // below are set up after the device data is in place.
  if (state.sandbox.empty()) state.sandbox = defaultSandbox(manifest->id);
  NSSetHomeDirectory(state.sandbox);
  seedDeviceFolder(state.appFolder, state.sandbox);
  PHPhotoLibrary::applyDeviceJSON(manifest->device);
  PHPhotoLibrary::startIndexingWhenNeeded();
  MicrophoneSource::current().applyJSON(manifest->device, state.sandbox + "/device");
  // The application folder itself is passed as the package path, so wwwPath() points into it and
  // not into the sandbox.
  auto info = MVRAppInfo::make(manifest->id, state.appFolder, state.sandbox);
  info->setName(manifest->name);
  info->setVersion(manifest->version);
  core.setCurrentApp(MVRAppContext::make(info, manifest->features, manifest->settings));
  // Components and modules are registered here, before start() opens the first frame that could
  // use them.
  WXSDKEngine::registerComponents(manifest->components);
  WXSDKEngine::registerModules(manifest->modules);
  applyScreenBrightness(manifest->device);
  // Both listeners write to standard error, so that standard output holds nothing but JSON lines.
  core.setSysEventListener([](long event, const Ref<NSObject>&) {
    std::fprintf(stderr, "orvo-app: system event %ld\n", event);
  });
  core.setHostCallListener([](const std::string& call) {
    std::fprintf(stderr, "orvo-app: host call %s\n", call.c_str());
  });
  return true;
}

void MVRAppLauncher::start(MVRCore& core) {
  Launch& state = launch();
  auto context = core.currentApp();
  if (context == nullptr || !state.script) return;
  widenOutputPipe();
  // All outputs and listeners are connected before the launch frame opens, so that what the first
  // page receives is printed too.
  WXSDKEngine::setOutput(print);
  UIUserSimulator::setOutput(print);
  UIUserSimulator::setSnapshotFolder(state.sandbox + "/snapshots");
  UIDocumentPickerViewController::setDocumentsFolder(state.sandbox + "/device/Files");
  MVRScriptLine::setOutput(print);
  MVRPageScript::setOutput(print);
  context->appWindow()->setListener(printDelivery);
  context->appWindow()->setStreamListener(printStreamedDelivery);
  context->appWindow()->setKeepsTranscripts(false);  // printed as they come; never read back
  const std::string& launchID = state.manifest.id;
  std::string base = "file://" + context->appInfo()->wwwPath() + "/" + state.manifest.launch;
  // The manifest's id is also the launch frame's id, and the script below is started with the same
  // one.
  auto launchFrame = context->appWindow()->openFrame(launchID, launchID, base);
  // The container is set before the frame is shown; the cast gives null when the core's container
  // is not a UIView.
  context->appWindow()->setContainerView(std::dynamic_pointer_cast<UIView>(core.containerView()));
  context->appWindow()->showFrame(launchFrame);
  state.script->run(context, launchID,
                    [] { terminateWhenIdle(RunLoopClock::now() + kIdleWaitLimit); });
}
