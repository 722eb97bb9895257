/*
 * Gives a page's script a thread of its own and carries the host's calls to it. perform queues
 * blocks on that thread, and runScript, fireMessage and the waiting path of callNativeModuleSync
 * go through it; the first block, queued by make, creates the context the later ones evaluate in.
 * Results come back as a block on the main queue or through a slot the caller waits on. A registry
 * under one mutex maps ids to weak references, so it never keeps an instance alive.
 */
#include "host/WXSDKInstance.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

#include "host/MVRCore.h"
#include "host/MVRCoreAppFrame.h"
#include "host/WXComponentManager.h"
#include "host/WXView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/uikit/UIScreen.h"

OBJC_IMPLEMENT(WXSDKInstance) {}

namespace {
using Json = nlohmann::ordered_json;

constexpr double kSyncCallSeconds = 20;

std::mutex& registryLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, WeakRef<WXSDKInstance>>& registry() {
  // Allocated once and never freed, so an instance released during process exit still finds the
  // map.
  static auto* instances = new std::map<std::string, WeakRef<WXSDKInstance>>;
  return *instances;
}

// What a waiting caller and the script thread share: either may outlive the other.
struct CallSlot {
  std::mutex lock;
  std::condition_variable wake;
  // The wait's predicate: set under the lock together with the value, so an answer that arrives
  // before the caller starts waiting is not missed.
  bool done = false;
  std::optional<Json> value;
};

// A JSON text is an expression in the script's language once no raw line or paragraph
// separator is left in it (ASCII-only output escapes them).
std::string literal(const Json& value) {
  return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// The typeof test turns a missing global into undefined, where a plain call would throw. For "f"
// and "1" the text is (typeof f === 'function') ? f(1) : undefined.
std::string callIfDefined(const std::string& function, const std::string& arguments) {
  return "(typeof " + function + " === 'function') ? " + function + "(" + arguments +
         ") : undefined";
}

MVRScriptContext::Limits scriptLimits() {
  auto core = MVRCore::Instance();
  if (core == nullptr || core->settings() == nullptr) return {};
  return MVRScriptContext::Limits::fromSettings(core->settings()->item("webScript"));
}
}  // namespace

Ref<WXSDKInstance> WXSDKInstance::make(const Ref<MVRCoreAppFrame>& frame) {
  static std::atomic<long> lastId = 0;
  auto instance = objc_new<WXSDKInstance>();
  instance->instanceId_ = std::to_string(++lastId);
  instance->frame_ = frame;
  MVRScriptContext::Page page;
  if (frame != nullptr) {
    page.href = frame->pageurl();
    page.name = frame->frameID();
  }
  MVRScriptContext::Limits limits = scriptLimits();
  // The context is made on the thread that will use it.
  instance->perform([instance, limits, page] {
    instance->context_ = std::make_unique<MVRScriptContext>(limits, page);
  });
  std::lock_guard guard(registryLock());
  registry()[instance->instanceId_] = instance;
  return instance;
}

Ref<WXSDKInstance> WXSDKInstance::instanceWithID(const std::string& instanceId) {
  std::lock_guard guard(registryLock());
  auto found = registry().find(instanceId);
  // lock() gives null for an instance whose last reference is gone but whose destructor has not
  // yet erased the entry.
  return found == registry().end() ? nullptr : found->second.lock();
}

WXComponentManager& WXSDKInstance::componentManager() {
  if (components_ != nullptr) return *components_;
  auto root = objc_new<WXView>();
  // Without a living frame the root view is still made, but it gets no parent and no size.
  if (auto owner = frame()) {
    root->setFrame(owner->bounds());
    owner->addSubview(root);
  }
  components_ = std::make_unique<WXComponentManager>(self(), root);
  return *components_;
}

WXSDKInstance::~WXSDKInstance() {
  std::lock_guard guard(registryLock());
  registry().erase(instanceId_);
}

double WXSDKInstance::pixelScaleFactor() const {
  auto screen = UIScreen::mainScreen();
  // A screen 375 points wide gives 375 / 750 = 0.5 points per page unit; 0 means there is no main
  // screen.
  return screen == nullptr ? 0 : screen->bounds().size.width / viewportWidth();
}

Ref<WXSDKInstance> WXSDKInstance::self() {
  return std::static_pointer_cast<WXSDKInstance>(shared_from_this());
}

bool WXSDKInstance::perform(std::function<void()> block) {
  return thread_->async(std::move(block));
}

void WXSDKInstance::destroyInstance() {
  thread_->stop();
}

// Blocks keep the instance alive while they wait or run.
void WXSDKInstance::runScript(std::string script, Completion completion) {
  perform([self = self(), script = std::move(script), completion = std::move(completion)] {
    MVRScriptContext::Result result = self->context_->evaluate(script);
    if (!completion) return;
    // The result is copied into the block, so the completion does not touch the context from the
    // main thread.
    dispatch_async(dispatch_get_main_queue(),
                   [completion, result] { completion(result.value, result.error); });
  });
}

std::optional<WXSDKInstance::Json> WXSDKInstance::callNativeModuleSync(const Json& payload) {
  const std::string script = callIfDefined("nativeModuleCall", literal(payload));
  // Queuing and waiting here would block the very thread that has to answer, so the script is
  // evaluated in place.
  if (isScriptThread()) return context_->evaluate(script).value;
  // Shared with the block: after a timeout the script may still finish, and its late answer then
  // lands in memory that still exists.
  auto slot = std::make_shared<CallSlot>();
  const bool queued = perform([self = self(), slot, script] {
    MVRScriptContext::Result result = self->context_->evaluate(script);
    std::lock_guard guard(slot->lock);
    slot->value = result.value;
    slot->done = true;
    slot->wake.notify_all();
  });
  // No block will ever signal the slot, so waiting would only use up the time limit.
  if (!queued) return std::nullopt;
  std::unique_lock lock(slot->lock);
  // On a timeout the value is still empty, which is also what a failed call returns.
  RunLoopClock::waitUntil(slot->wake, lock, RunLoopClock::now() + kSyncCallSeconds,
                          [&slot] { return slot->done; });
  return slot->value;
}

void WXSDKInstance::fireMessage(const Json& message, const std::string& originId) {
  // The origin id goes through literal as well, so it arrives as a quoted and escaped string, for
  // example "7".
  runScript(callIfDefined("nativeMessage", literal(message) + ", " + literal(Json(originId))),
            nullptr);
}
