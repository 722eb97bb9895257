/*
 * Hosts the process-wide engine object and the static helpers around it. initEngineWihtOptions
 * stores the delegate, run mode and options in the instance and then runs the preparer; start runs
 * the starter once per engine. System events pass through handleSysEvent_withObject, which records
 * them, tells plugins and the URL handlers, and calls the listener last. Full-screen and
 * status-bar requests go straight to the weakly held delegate. Recorded events and the item store
 * have their own locks, while the remaining state has none.
 */
#include "host/MVRCore.h"

#include <map>

#include "host/MVRAppLauncher.h"
#include "host/MVRShortcutServer.h"
#include "host/NXPlugin.h"
#include "host/NXPluginParamHelper.h"
#include "host/WXSDKInstance.h"
#include "host/ZVPelvarHandleMediator.h"
#include "host/image/H5CoreImageLoader.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSThread.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"

// The selector strings are what message senders look up, so their spelling is part of the
// interface. "lockScreen" and "handleSysEvent:withObject:" exist both on the class and on the
// instance; C++ cannot overload a static and a non-static member with the same parameters, hence
// the _class functions.
OBJC_IMPLEMENT(MVRCore) {
  builder.classMethod<&MVRCore::Instance>("Instance")
      .classMethod<&MVRCore::initEngineWihtOptions_withRunMode_withDelegate>(
          "initEngineWihtOptions:withRunMode:withDelegate:")
      .classMethod<&MVRCore::destoryEngine>("destoryEngine")
      .classMethod<&MVRCore::handleSysEvent_withObject_class>("handleSysEvent:withObject:")
      .method<&MVRCore::start>("start")
      .method<&MVRCore::handleSysEvent_withObject>("handleSysEvent:withObject:")
      .method<&MVRCore::settings>("settings")
      .method<&MVRCore::setFullScreen>("setFullScreen:")
      .method<&MVRCore::isFullScreen>("isFullScreen")
      .method<&MVRCore::setStatusBarStyle>("setStatusBarStyle:")
      .method<&MVRCore::getStatusBarStyle>("getStatusBarStyle")
      .method<&MVRCore::lockScreen>("lockScreen")
      .classMethod<&MVRCore::lockScreen_class>("lockScreen")
      .classMethod<&MVRCore::unlockScreen_class>("unlockScreen")
      .method<&MVRCore::runMode>("runMode")
      .method<&MVRCore::setHomeIndicatorAutoHidden>("setHomeIndicatorAutoHidden:")
      .method<&MVRCore::isCanCreateShortCut>("isCanCreateShortCut")
      .method<&MVRCore::setIsCreateShortCut>("setIsCreateShortCut:")
      .method<&MVRCore::setContainerView>("setContainerView:")
      .method<&MVRCore::setPersentViewController>("setPersentViewController:")
      .method<&MVRCore::showLoadingPage>("showLoadingPage")
      .method<&MVRCore::setIsOauth_Pay_Share>("setIsOauth_Pay_Share:")
      .method<&MVRCore::getUniversalLink>("getUniversalLink");
}

namespace {
// Built during static initialization; the variable itself is not read. The strings are Objective-C
// type encodings: "v@:B" returns void and takes self, the selector and a bool, while "q@:" returns
// a 64-bit integer.
[[maybe_unused]] Protocol* const kMVRCoreDelegate =
    ProtocolBuilder("MVRCoreDelegate")
        .optional("getStatusBarHidden", "B@:")
        .optional("setStatusBarHidden:", "v@:B")
        .optional("getStatusBarStyle", "q@:")
        .optional("setStatusBarStyle:", "v@:q")
        .optional("setHomeIndicatorAutoHidden:", "v@:B")
        .optional("wantsFullScreen:", "v@:B")
        .optional("getStatusBarBackground", "@@:")
        .optional("setStatusBarBackground:", "v@:@")
        .optional("closeCore", "v@:")
        .optional("canCloseSplash", "B@:")
        .optional("settingLoadEnd", "v@:")
        .build();

SEL sel(const char* name) {
  return sel_registerName(name);
}

// The URL of an open-URL event: the object itself, or the first of [URL, options].
Ref<NSObject> openedURL(const Ref<NSObject>& object) {
  // Event 5 may carry a bare URL or an array; an empty array yields null, which makes
  // handOverAddress drop the event.
  if (auto pair = std::dynamic_pointer_cast<NSArray>(object)) {
    return pair->count() > 0 ? pair->objectAtIndex(0) : nullptr;
  }
  return object;
}

// Observers of the notification run before the mediator gets the URL. Events other than 5 and 21
// pass through untouched, as does event 21 without an object.
void handOverAddress(long event, const Ref<NSObject>& object) {
  if (event == 5) {
    Ref<NSObject> url = openedURL(object);
    if (url == nullptr) return;
    NSNotificationCenter::defaultCenter().postNotificationName(MVRCoreOpenUrlNotification, url);
    ZVPelvarHandleMediator::sharedMediator()->handleOpenURL(url);
  } else if (event == 21 && object != nullptr) {
    ZVPelvarHandleMediator::sharedMediator()->handleOpenUniversalLink(object);
  }
}

// The function-local static makes one serial queue on first use, so blocks from every caller of
// runInBackgroud share a single order.
dispatch_queue_t backgroundRunner() {
  static dispatch_queue_t queue = dispatch_queue_create("host.background", DISPATCH_QUEUE_SERIAL);
  return queue;
}
}  // namespace

// The Ref lives on the heap and is not deleted, so no static destructor releases the engine at
// process exit, when other statics may already be gone.
Ref<MVRCore>& MVRCore::slot() {
  static auto* instance = new Ref<MVRCore>;
  return *instance;
}

MVRCore::Starter& MVRCore::starter() {
  static auto* starter = new Starter(&MVRAppLauncher::start);
  return *starter;
}

MVRCore::Preparer& MVRCore::preparer() {
  static auto* preparer = new Preparer(&MVRAppLauncher::prepare);
  return *preparer;
}

// The parameter hides the function of the same name, so the qualified call is needed to reach the
// stored preparer. It must be set before the engine is initialized to have an effect there.
void MVRCore::setPreparer(Preparer preparer) {
  MVRCore::preparer() = std::move(preparer);
}

// Creates the engine on demand, so a call after destoryEngine makes a fresh one with default
// settings and started_ false.
Ref<MVRCore> MVRCore::Instance() {
  Ref<MVRCore>& instance = slot();
  if (instance == nullptr) instance = objc_new<MVRCore>();
  return instance;
}

bool MVRCore::initEngineWihtOptions_withRunMode_withDelegate(const Ref<NSObject>& options,
                                                             long runMode,
                                                             const Ref<NSObject>& delegate) {
  // A second initialization reuses the existing instance and overwrites these three fields.
  Ref<MVRCore> core = Instance();
  core->delegate_ = delegate;
  core->runMode_ = runMode;
  core->launchOptionsObject_ = options;
  // The fields are filled first because the preparer receives the engine and may read them. An
  // empty preparer counts as success.
  return preparer() ? preparer()(*core) : true;
}

void MVRCore::setSettings(Ref<MVRCoreSettings> settings) {
  // The depth is read before the move below empties the pointer. Null settings put the reader back
  // to its default depth.
  JSONReader::setMaxDepth(settings ? settings->jsonMaxDepth() : JSONReader::kDefaultMaxDepth);
  settings_ = std::move(settings);
}

void MVRCore::setStarter(Starter starter) {
  MVRCore::starter() = std::move(starter);
}

void MVRCore::start() {
  if (started_) return;
  // Set before the starter runs, so a start() made from inside the starter returns at once instead
  // of launching twice.
  started_ = true;
  if (starter()) starter()(*this);
}

void MVRCore::destoryEngine() {
  // Reads the slot rather than Instance(), which would create an engine just to destroy it. The
  // local reference keeps the engine alive until the function ends.
  Ref<MVRCore> core = slot();
  if (core == nullptr) return;
  if (core->app_ != nullptr) {
    const Ref<MVRAppWindow>& window = core->app_->appWindow();
    // Plugins hear of the termination while their windows still exist; closing the windows first
    // would take the plugins away from this loop.
    window->forEachPlugin([](const Ref<NXPlugin>& plugin) { plugin->onAppTerminate(); });
    window->closeAll();
  }
  // Cleared last, so plugin code that calls Instance() during the shutdown still gets this engine
  // and not a new one.
  slot() = nullptr;
}

bool MVRCore::handleSysEvent_withObject_class(long event, const Ref<NSObject>& object) {
  return Instance()->handleSysEvent_withObject(event, object);
}

bool MVRCore::handleSysEvent_withObject(long event, const Ref<NSObject>& object) {
  std::function<void(long, const Ref<NSObject>&)> listener;
  {
    // The lock covers only the recording and the copy of the listener. The listener is called
    // after it is released, so it may call sysEvents() or setSysEventListener() without
    // deadlocking on the non-recursive mutex.
    std::lock_guard guard(eventsLock_);
    events_.emplace_back(event, object);
    listener = eventListener_;
  }
  if (event == 2 && app_ != nullptr) {
    app_->appWindow()->forEachPlugin(
        [](const Ref<NXPlugin>& plugin) { plugin->onAppEnterBackground(); });
  }
  handOverAddress(event, object);
  // By now the event is in sysEvents() and the plugins and URL handlers have been told.
  if (listener) listener(event, object);
  return true;
}

std::vector<std::pair<long, Ref<NSObject>>> MVRCore::sysEvents() const {
  std::lock_guard guard(eventsLock_);
  return events_;
}

void MVRCore::setSysEventListener(std::function<void(long, const Ref<NSObject>&)> listener) {
  std::lock_guard guard(eventsLock_);
  eventListener_ = std::move(listener);
}

void MVRCore::runInBackgroud(Block block) {
  dispatch_async(backgroundRunner(), std::move(block));
}

void MVRCore::runInBackgroudConcurrent(Block block) {
  dispatch_async(dispatch_get_global_queue(0, 0), std::move(block));
}

void MVRCore::runInMainThread(Block block) {
  dispatch_async(dispatch_get_main_queue(), std::move(block));
}

void MVRCore::syncRunInMainThread(const Block& block) {
  dispatch_sync(dispatch_get_main_queue(), block);
}

void MVRCore::setFullScreen(bool fullScreen) {
  // delegate() locks the weak reference, and that temporary keeps the delegate alive until the
  // message has returned.
  objc_msgSend<void>(delegate().get(), sel("wantsFullScreen:"), fullScreen);
}

bool MVRCore::isFullScreen() const {
  // Full screen is judged by the delegate's hidden status bar, not by the last setFullScreen
  // request.
  return objc_msgSend<bool>(delegate().get(), sel("getStatusBarHidden"));
}

void MVRCore::setStatusBarStyle(long style) {
  objc_msgSend<void>(delegate().get(), sel("setStatusBarStyle:"), style);
}

long MVRCore::getStatusBarStyle() const {
  return objc_msgSend<long>(delegate().get(), sel("getStatusBarStyle"));
}

void MVRCore::setStatusBarHidden(bool hidden) {
  objc_msgSend<void>(delegate().get(), sel("setStatusBarHidden:"), hidden);
}

void MVRCore::setHomeIndicatorAutoHidden(bool hidden) {
  recordHostCall(std::string("setHomeIndicatorAutoHidden: ") + (hidden ? "1" : "0"));
  objc_msgSend<void>(delegate().get(), sel("setHomeIndicatorAutoHidden:"), hidden);
}

bool MVRCore::lockScreen() const {
  // The settings' lock wins regardless of the flags; rotatingForHost_ suspends only the lock taken
  // by lockScreen_class. With that lock held during a host rotation, the second part is true &&
  // !true, so false.
  return settings_->lockScreen() || (screenLocked_ && !rotatingForHost_);
}

void MVRCore::lockScreen_class() {
  recordHostCall("lockScreen");
  if (Ref<MVRCore> core = Instance()) core->screenLocked_ = true;
}

void MVRCore::unlockScreen_class() {
  recordHostCall("unlockScreen");
  if (Ref<MVRCore> core = Instance()) core->screenLocked_ = false;
}

void MVRCore::rotateInterfaceForHost(long orientation) {
  Ref<UIApplication> application = UIApplication::sharedApplication();
  if (application == nullptr) return;
  // Raised only around the rotation call, so lockScreen() questions asked during it see the
  // player's lock as lifted; afterwards the lock holds again, since screenLocked_ was not touched.
  rotatingForHost_ = true;
  application->simulateRotation(orientation);
  rotatingForHost_ = false;
}

void MVRCore::recordHostCall(const std::string& call) {
  Ref<MVRCore> core = Instance();
  if (core == nullptr) return;
  // Stored before the listener runs, so a listener that reads hostCalls() finds this call at the
  // end. Neither the list nor the listener has a lock.
  core->hostCalls_.push_back(call);
  if (core->hostCallListener_) core->hostCallListener_(call);
}

std::vector<std::string> MVRCore::hostCalls() const {
  return hostCalls_;
}

void MVRCore::setHostCallListener(std::function<void(const std::string&)> listener) {
  hostCallListener_ = std::move(listener);
}

std::string MVRCore::getUniversalLink() const {
  return NXPluginParamHelper::getStringValue(settings_->item("universalLink"));
}

bool MVRCore::isCanCreateShortCut() const {
  // The second argument is the answer when the setting gives none.
  return NXPluginParamHelper::getBoolValue_defalut(settings_->item("canCreateShortCut"), true);
}

bool MVRCore::startHttpServerForShortcut() {
  return MVRShortcutServer::shared().start();
}

Ref<H5CoreImageLoader> MVRCore::imageLoader() {
  if (imageLoader_ == nullptr) imageLoader_ = objc_new<H5CoreImageLoader>();
  return imageLoader_;
}

long MVRCore::statusBarOrientation() const {
  auto application = UIApplication::sharedApplication();
  return application == nullptr ? UIInterfaceOrientationUnknown
                                : application->statusBarOrientation();
}

void MVRCore::updateSafeArea() {
  const long orientation = statusBarOrientation();
  const auto& device = UIDeviceSettings::current();
  // Every orientation other than the two landscape ones, including unknown when there is no
  // application, uses the upright insets. The result stays in windowSafeArea_ until the next call.
  windowSafeArea_ = orientation == UIInterfaceOrientationLandscapeLeft ||
                            orientation == UIInterfaceOrientationLandscapeRight
                        ? device.safeAreaInsetsLandscape
                        : device.safeAreaInsets;
}

std::optional<MVRCore::Json> MVRCore::callNativeModuleSyncWithPayload_inWeexInstance(
    const Json& payload, const std::string& instanceId) {
  auto instance = WXSDKInstance::instanceWithID(instanceId);
  // An unknown id answers nullopt without running anything.
  if (instance == nullptr) return std::nullopt;
  return instance->callNativeModuleSync(payload);
}

namespace {

struct ItemStore {
  std::mutex lock;
  std::map<std::string, nlohmann::ordered_json> items;
};

// Built on first use, so static initializers elsewhere can use the store without depending on
// initialization order.
ItemStore& itemStore() {
  static ItemStore store;
  return store;
}

}  // namespace

nlohmann::ordered_json MVRCore::getItemForKey(const std::string& key) {
  std::lock_guard guard(itemStore().lock);
  // Uses find because operator[] would insert a null item for each key merely asked about. The
  // item is copied out while the lock is held, so callers own what they get.
  auto found = itemStore().items.find(key);
  return found == itemStore().items.end() ? Json() : found->second;
}

void MVRCore::setItem_forKey(Json item, const std::string& key) {
  std::lock_guard guard(itemStore().lock);
  // Replaces an earlier item under the key. A stored null reads the same as a key that was not
  // set.
  itemStore().items[key] = std::move(item);
}
