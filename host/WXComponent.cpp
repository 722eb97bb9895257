#include "host/WXComponent.h"

#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSThread.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXComponent) {
  builder.method<&WXComponent::addEvent>("addEvent:")
      .method<&WXComponent::removeEvent>("removeEvent:");
}

namespace {
std::mutex& sinkLock() {
  static std::mutex lock;
  return lock;
}
WXComponent::EventSink& sink() {
  static auto* eventSink = new WXComponent::EventSink;
  return *eventSink;
}
}  // namespace

void WXComponent::initWithRef_type_attributes_events(const std::string& ref,
                                                     const std::string& type,
                                                     const Json& attributes, const Json& events,
                                                     const std::string& instanceID) {
  init();
  ref_ = ref;
  type_ = type;
  instanceID_ = instanceID;
  if (attributes.is_object()) attributes_ = attributes;
  if (!events.is_array()) return;
  for (const auto& name : events) {
    if (name.is_string()) events_.insert(name.get<std::string>());
  }
}

void WXComponent::addEvent(const std::string& name) {
  events_.insert(name);
}
void WXComponent::removeEvent(const std::string& name) {
  events_.erase(name);
}

void WXComponent::updateAttributes(const Json& attributes) {
  if (!attributes.is_object()) return;
  for (const auto& [key, value] : attributes.items()) attributes_[key] = value;
}

void WXComponent::fireEvent_params(const std::string& name, const Json& params) {
  if (!listensTo(name)) return;
  Json event{{"instance", instanceID_},
             {"ref", ref_},
             {"event", name},
             {"params", Json{{"detail", params}}}};
  auto deliver = [event] {
    EventSink copy;
    {
      std::lock_guard guard(sinkLock());
      copy = sink();
    }
    if (copy) copy(event);
  };
  if (NSThread::isMainThread()) return deliver();
  dispatch_async(dispatch_get_main_queue(), deliver);
}

void WXComponent::setEventSink(EventSink eventSink) {
  std::lock_guard guard(sinkLock());
  sink() = std::move(eventSink);
}
