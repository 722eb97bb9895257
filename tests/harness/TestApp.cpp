/*
 * Puts an application together on the process-wide run loop and core, drives it with page calls,
 * and takes it apart again. The constructor resets the loop, switches to virtual time and makes
 * its context the current app, so one instance at a time should own that shared state. Calls open
 * their frame if needed, dispatch to a plugin and drain the loop, so answers are in the frame's
 * transcript when they return.
 */
#include "tests/harness/TestApp.h"

#include <cstdlib>

#include "host/MVRCore.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"

namespace fs = std::filesystem;

namespace {
// mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
// buffer. Failure gives an empty path.
fs::path makeSandbox() {
  std::string pattern = (fs::temp_directory_path() / "orvo-test-XXXXXX").string();
  const char* made = ::mkdtemp(pattern.data());
  return made == nullptr ? fs::path() : fs::path(made);
}

// Cuts at the first dot: "Echo.twice" gives "Echo" and "twice". Without a dot the whole text is
// the feature and the action is empty.
std::pair<std::string, std::string> split(const std::string& featureAction) {
  auto dot = featureAction.find('.');
  if (dot == std::string::npos) return {featureAction, ""};
  return {featureAction.substr(0, dot), featureAction.substr(dot + 1)};
}
}  // namespace

TestApp::TestApp(Json features, Json settings) : sandbox_(makeSandbox()) {
  NSRunLoop::main().resetForTesting();
  NSRunLoop::main().bindToCurrentThread();
  RunLoopClock::useVirtual();
  auto info = MVRAppInfo::make("TestApp", "", sandbox_.string());
  context_ = MVRAppContext::make(info, std::move(features), std::move(settings));
  MVRCore::Instance()->setCurrentApp(context_);
  MVRCore::Instance()->setSettings(MVRCoreSettings::make(context_->settings()));
}

TestApp::~TestApp() {
  // Windows close and the loop drains while the engine still exists, because closing a frame calls
  // into its plugins.
  context_->appWindow()->closeAll();
  NSRunLoop::main().runUntilIdle();
  MVRCore::destoryEngine();
  NSRunLoop::main().resetForTesting();
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(sandbox_, ignored);
}

Ref<MVRCoreAppFrame> TestApp::frame(const std::string& frameID) {
  std::string base = "file://" + context_->appInfo()->wwwPath() + "/" + frameID + ".html";
  return context_->appWindow()->openFrame(frameID, frameID, base);
}

void TestApp::closeFrame(const std::string& frameID) {
  context_->appWindow()->closeFrame(frameID);
  runUntilIdle();
}

void TestApp::call(const std::string& featureAction, Json arguments, const std::string& frameID) {
  auto [feature, action] = split(featureAction);
  MVRPluginDispatcher::exec(frame(frameID), feature, action, std::move(arguments));
  runUntilIdle();
}

std::string TestApp::callSync(const std::string& featureAction, Json arguments,
                              const std::string& frameID) {
  auto [feature, action] = split(featureAction);
  std::string answer =
      MVRPluginDispatcher::execSync(frame(frameID), feature, action, std::move(arguments));
  runUntilIdle();
  return answer;
}

void TestApp::runUntilIdle() {
  NSRunLoop::main().runUntilIdle();
}

void TestApp::advance(double seconds) {
  NSRunLoop::main().runFor(seconds);
}

TestApp::Json TestApp::transcript(const std::string& frameID) {
  // Looks the frame up instead of calling frame(), so that reading a transcript never opens one. A
  // closed frame reads as an empty array.
  auto found = context_->appWindow()->getFrameByID(frameID);
  return found == nullptr ? Json::array() : found->transcript();
}

TestApp::Json TestApp::results(const std::string& callbackId, const std::string& frameID) {
  Json list = Json::array();
  for (const auto& entry : transcript(frameID)) {
    // The default covers entries without a callback id, such as those of synchronous calls.
    if (entry.value("callbackId", "") == callbackId) list.push_back(entry["result"]);
  }
  return list;
}
