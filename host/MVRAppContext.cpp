/*
 * Holds what one running application knows about itself and answers features, pages and network
 * code from it. make() fills the tables and creates the window. After that the tables are read
 * without a lock, while the values pages change (splash state, agent, status bar) are read and
 * written under stateLock_. The info dictionary is read from the package once, on the first
 * request. A context created bare with objc_new has empty tables and no window, yet can still
 * answer userAgent().
 */
#include "host/MVRAppContext.h"

#include "host/MVRInfoDictionary.h"
#include "host/MVRPluginInfo.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIDeviceSettings.h"

OBJC_IMPLEMENT(MVRAppContext) {
  builder.method<&MVRAppContext::appInfo>("appInfo")
      .method<&MVRAppContext::appWindow>("appWindow")
      .method<&MVRAppContext::isStreamApp>("isStreamApp")
      .method<&MVRAppContext::splashClosed>("splashClosed")
      .method<&MVRAppContext::doCloseSplashscreen>("doCloseSplashscreen")
      .method<&MVRAppContext::userAgent>("userAgent")
      .method<&MVRAppContext::setCustumUserArgent_check>("setCustumUserArgent:check:")
      .method<&MVRAppContext::statusBarColor>("statusBarColor")
      .method<&MVRAppContext::setStatusBarColor>("setStatusBarColor:")
      .method<&MVRAppContext::statusBarStyle>("statusBarStyle")
      .method<&MVRAppContext::setStatusBarStyle>("setStatusBarStyle:");
}

Ref<MVRAppContext> MVRAppContext::make(Ref<MVRAppInfo> appInfo, Json featureList, Json settings) {
  auto context = objc_new<MVRAppContext>();
  context->appInfo_ = std::move(appInfo);
  // A value that is not an object is dropped and the empty object stays, because value() in
  // isStreamApp throws on any other JSON type.
  if (featureList.is_object()) context->featureList_ = std::move(featureList);
  if (settings.is_object()) context->settings_ = std::move(settings);
  // The window is made last, so the context it receives already carries its info and tables.
  context->appWindow_ = MVRAppWindow::make(context);
  return context;
}

std::string MVRAppContext::classNameForFeature(const std::string& feature) const {
  auto entry = featureList_.find(feature);
  return entry == featureList_.end() ? "" : MVRPluginInfo::infoWithEntry(*entry)->className();
}

MVRAppContext::Json MVRAppContext::getPuginExtend(const std::string& feature) const {
  auto entry = featureList_.find(feature);
  return entry == featureList_.end() ? Json::object()
                                     : MVRPluginInfo::infoWithEntry(*entry)->extends();
}

const MVRAppContext::Json& MVRAppContext::infoDictionary() const {
  // Threads that ask at the same time wait for the one read, and afterwards the reference can be
  // used without a lock because nothing writes the dictionary again. Without an appInfo_ the flag
  // is still spent and the result stays an empty object.
  std::call_once(infoRead_, [this] {
    if (appInfo_ != nullptr) infoDictionary_ = MVRInfoDictionary::read(appInfo_->wwwPath());
  });
  return infoDictionary_;
}

bool MVRAppContext::splashClosed() const {
  std::lock_guard guard(stateLock_);
  return splashClosed_;
}

void MVRAppContext::doCloseSplashscreen() {
  std::lock_guard guard(stateLock_);
  splashClosed_ = true;
}

namespace {
// "Foo" becomes "Foo Orvo/1.0", an empty agent becomes "Orvo/1.0", and an agent that holds the
// marker anywhere comes back unchanged, so repeated calls add it once.
std::string withMarker(const std::string& agent) {
  if (agent.find(MVRAppContext::kUserAgentMarker) != std::string::npos) return agent;
  return agent.empty() ? MVRAppContext::kUserAgentMarker
                       : agent + " " + MVRAppContext::kUserAgentMarker;
}

// The device browser's agent: "17.0" becomes "17_0" as browsers write it.
std::string deviceAgent() {
  const UIDeviceSettings& device = UIDeviceSettings::current();
  std::string version = device.systemVersion;
  for (char& c : version) c = c == '.' ? '_' : c;
  const bool pad = device.idiom == 1;
  return std::string("Mozilla/5.0 (") + (pad ? "iPad; CPU OS " : "iPhone; CPU iPhone OS ") +
         version + " like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148";
}
}  // namespace

std::string MVRAppContext::userAgent() const {
  {
    std::lock_guard guard(stateLock_);
    // Empty means that no page has set an agent. The lock covers just this field and is released
    // before the device's agent is built.
    if (!userAgent_.empty()) return userAgent_;
  }
  return withMarker(deviceAgent());
}

void MVRAppContext::setCustumUserArgent_check(const std::string& agent, bool check) {
  std::lock_guard guard(stateLock_);
  // An empty agent without `check` clears the field, so userAgent() returns to the device's agent;
  // with `check` it stores the marker alone.
  userAgent_ = check ? withMarker(agent) : agent;
}

Ref<UIColor> MVRAppContext::statusBarColor() const {
  std::lock_guard guard(stateLock_);
  return statusBarColor_;
}

void MVRAppContext::setStatusBarColor(const Ref<UIColor>& color) {
  std::lock_guard guard(stateLock_);
  statusBarColor_ = color;
}

long MVRAppContext::statusBarStyle() const {
  std::lock_guard guard(stateLock_);
  return statusBarStyle_;
}

void MVRAppContext::setStatusBarStyle(long style) {
  std::lock_guard guard(stateLock_);
  statusBarStyle_ = style;
}

Ref<MVRCoreAppFrame> MVRAppContext::createWebview_withOptions(
    const std::string& url, const Ref<H5CoreWebviewCreateOptins>& options) {
  // Needs a context built by make(), which is where appWindow_ is set.
  return appWindow_->createWebview_withOptions(url, options);
}

Ref<MVRCoreAppFrame> MVRAppContext::secondWebview() const {
  const auto& frames = appWindow_->allFrames();
  return frames.size() < 2 ? nullptr : frames[1];
}
